-- Korva's cases in a PostgreSQL database.
--
-- Korva sets up a new database itself on first use when its role may create a schema there
-- (`CREATE` on the database), and brings an older one up to date the same way. An administrator who
-- prefers to do it by hand runs this file once, as the role that is to own Korva's tables:
--
--     psql "postgresql://korva_admin@db.example/studie?sslmode=verify-full" -v ON_ERROR_STOP=1 -1 -f korva-database.sql
--
-- The file is a list of migrations, each starting with a line "-- korva migration N". Korva applies
-- those whose number is higher than the highest in korva.schema_version, in one transaction; to bring
-- a database up to date by hand, run only those parts. A database whose schema is newer than a Korva
-- knows is refused by that Korva and never changed.
--
-- What is stored: one row per case (the participant's texts exactly as the case file holds them, the
-- scales and concepts, the progress of the rating procedure, and for an invitation the SHA-256 of its
-- token, never the token), one row per answer (the participant's own answer, its time in milliseconds
-- and the id the sender gave it), one row per correction beside the answer it corrects (before, after,
-- when), and the leases of the cases that a station is continuing. No addresses, no browser data.
--
-- Roles and rights: see "Roles and rights" in the README; the statements there grant what each of
-- Korva's roles needs and no more.

-- korva migration 1
CREATE SCHEMA IF NOT EXISTS korva;

-- One row per migration applied; the highest version is the schema's.
CREATE TABLE korva.schema_version (
    version    integer PRIMARY KEY,
    applied_at timestamptz NOT NULL DEFAULT now()
);

CREATE TABLE korva.cases (
    id           bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
    -- The case's name in Korva, as a case file of it would be named ("2026-12-16_1015_K7F3.sed").
    case_key     text NOT NULL UNIQUE CHECK (case_key ~ '^[^/\\:.[:cntrl:]][^/\\:[:cntrl:]]{0,250}\.[sS][eE][dD]$'),
    name         text NOT NULL,
    birth_date   text NOT NULL,
    test_date    text NOT NULL,
    scales       text[] NOT NULL CHECK (cardinality(scales) BETWEEN 1 AND 40),
    concepts     text[] NOT NULL CHECK (cardinality(concepts) BETWEEN 1 AND 40),
    -- The item on screen when the procedure stopped, as in the case file (0, 0 before it started).
    cur_concept  smallint NOT NULL DEFAULT 0 CHECK (cur_concept BETWEEN 0 AND 41),
    cur_scale    smallint NOT NULL DEFAULT 0 CHECK (cur_scale BETWEEN 0 AND 41),
    -- How many answers the case has, kept with them so that a list of thousands of cases needs no count.
    answered     integer NOT NULL DEFAULT 0 CHECK (answered BETWEEN 0 AND 1600),
    token_sha256 text UNIQUE CHECK (token_sha256 ~ '^[0-9a-f]{64}$'),
    created_at   timestamptz NOT NULL DEFAULT now(),
    changed_at   timestamptz NOT NULL DEFAULT now()
);

-- Each answer as the participant gave it, committed on its own; a correction never changes it.
CREATE TABLE korva.answers (
    case_id    bigint NOT NULL REFERENCES korva.cases (id) ON DELETE CASCADE,
    concept_no smallint NOT NULL CHECK (concept_no BETWEEN 1 AND 40),
    scale_no   smallint NOT NULL CHECK (scale_no BETWEEN 1 AND 40),
    value      smallint NOT NULL CHECK (value BETWEEN 0 AND 100),
    ms         integer CHECK (ms BETWEEN 0 AND 86400000),
    -- The sender's id of the answer: the same id again stores nothing.
    client_id  text CHECK (client_id ~ '^[A-Za-z0-9_-]{1,64}$'),
    stored_at  timestamptz NOT NULL DEFAULT now(),
    PRIMARY KEY (case_id, concept_no, scale_no),
    UNIQUE (case_id, client_id)
);

-- Corrections of answers, oldest first (seq), beside the answer they correct.
CREATE TABLE korva.corrections (
    case_id    bigint NOT NULL,
    seq        integer NOT NULL CHECK (seq >= 1),
    concept_no smallint NOT NULL,
    scale_no   smallint NOT NULL,
    from_value smallint NOT NULL CHECK (from_value BETWEEN 0 AND 100),
    to_value   smallint NOT NULL CHECK (to_value BETWEEN 0 AND 100),
    -- ISO 8601 date and time with its offset from UTC, as the case file holds it.
    at         text NOT NULL,
    PRIMARY KEY (case_id, seq),
    FOREIGN KEY (case_id, concept_no, scale_no)
        REFERENCES korva.answers (case_id, concept_no, scale_no) ON DELETE CASCADE
);

-- Who continues a case. The lease itself is a lock of the holder's connection, which ends with it; this
-- row only names the holder for the message another station shows.
CREATE TABLE korva.leases (
    case_id bigint PRIMARY KEY REFERENCES korva.cases (id) ON DELETE CASCADE,
    holder  text NOT NULL,
    since   timestamptz NOT NULL DEFAULT now()
);

INSERT INTO korva.schema_version (version) VALUES (1);
