-- The rights of Korva's two kinds of users in a study's database, for administrators. Run it after
-- korva-database.sql, in the same database, as the role that owns Korva's tables (it creates the two
-- roles once, which needs CREATEROLE):
--
--     psql "postgresql://korva_admin@db.example/studie?sslmode=verify-full" -v ON_ERROR_STOP=1 -f korva-roles.sql
--
-- Then make each examiner's and each server's login a member of its role, for example
--     CREATE ROLE anna LOGIN PASSWORD '…' IN ROLE korva_station;
--     CREATE ROLE korva_web LOGIN PASSWORD '…' IN ROLE korva_server;
-- and give each login CONNECT on this study's database only (REVOKE CONNECT … FROM PUBLIC first), so
-- that nobody reaches another study's cases.
--
-- korva_station: the examiners' stations (the windows, korva invite, export, compare, mean, store copy):
--   every case of the study, to read, create, continue, correct and delete.
-- korva_server: korva serve. It reads what a participant's page needs (the lists and the progress, never
--   the participant's name or birth date), stores answers and moves the progress on; it corrects and
--   deletes nothing.

DO $$
BEGIN
    IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = 'korva_station') THEN
        CREATE ROLE korva_station NOLOGIN;
    END IF;
    IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = 'korva_server') THEN
        CREATE ROLE korva_server NOLOGIN;
    END IF;
END
$$;

GRANT USAGE ON SCHEMA korva TO korva_station, korva_server;
GRANT SELECT ON korva.schema_version TO korva_station, korva_server;

GRANT SELECT, INSERT, UPDATE, DELETE ON korva.cases, korva.answers, korva.corrections, korva.leases TO korva_station;

GRANT SELECT (id, case_key, test_date, scales, concepts, cur_concept, cur_scale, answered, token_sha256,
              created_at, changed_at) ON korva.cases TO korva_server;
GRANT UPDATE (cur_concept, cur_scale, answered, changed_at) ON korva.cases TO korva_server;
GRANT SELECT, INSERT ON korva.answers TO korva_server;
GRANT SELECT ON korva.corrections TO korva_server;
