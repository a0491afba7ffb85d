#include "store/DatabaseUri.h"

#include "io/FileAccess.h"
#include "io/Format.h"
#include "store/CaseStore.h"
#include "store/PgConnection.h"

#include <QRegularExpression>

#include <libpq-fe.h>

#include <map>

namespace korva::store {

namespace {

const QString PasswordRefusal = QStringLiteral(
    "Die Verbindungsangabe der Datenbank enthält ein Passwort. Ein Passwort gehört nicht in die Angabe (sie "
    "steht in Befehlszeilen, Einstellungen und Meldungen), sondern in die Datei ~/.pgpass (unter Windows "
    "%APPDATA%\\postgresql\\pgpass.conf) oder in die Umgebungsvariable PGPASSWORD. Die Angabe wurde nicht "
    "verwendet.");

} // namespace

std::optional<DatabaseUri> ParseDatabaseUri(const QString& location, QString& error) {
    if (!IsDatabaseUri(location)) {
        error = QStringLiteral("Eine Datenbank wird als postgresql://BENUTZER@RECHNER:PORT/DATENBANK angegeben.");
        return std::nullopt;
    }
    // A password between the user and the "@" is refused before libpq reads the URI, so that not even a
    // message of its parser can repeat it.
    static const QRegularExpression userPassword(QStringLiteral("^[a-z]+://[^/?#@]*:[^/?#@]*@"),
                                                 QRegularExpression::CaseInsensitiveOption);
    // The pattern wants a colon and then an "@" before the first slash: u:p@h/d matches, and so
    // does u:@h/d with an empty password, while h:5432/d has a port but no "@" and passes.
    if (userPassword.match(location).hasMatch()) {
        error = PasswordRefusal;
        return std::nullopt;
    }
    const QByteArray uri = location.toUtf8();
    char* parseError = nullptr;
    PQconninfoOption* options = PQconninfoParse(uri.constData(), &parseError);
    if (options == nullptr) {
        error =
            io::Format(u"Die Verbindungsangabe der Datenbank ist ungültig: %1",
                       parseError != nullptr ? OneLine(parseError) : QStringLiteral("Es fehlt an Arbeitsspeicher."));
        PQfreemem(parseError);
        return std::nullopt;
    }
    // Options missing from the URI have a null value and are skipped, and this parser fills in no
    // defaults, so a password found below was written in the URI itself. The texts are copies,
    // which is why the options can be freed before they are used.
    std::map<std::string, QString> given;
    for (const PQconninfoOption* option = options; option->keyword != nullptr; ++option) {
        if (option->val != nullptr && option->val[0] != '\0') {
            given[option->keyword] = io::EscapeControls(QString::fromUtf8(option->val));
        }
    }
    PQconninfoFree(options);
    if (given.count("password") != 0) {
        error = PasswordRefusal;
        return std::nullopt;
    }
    DatabaseUri parsed;
    parsed.uri = uri.toStdString();
    // A host that is a folder is the folder of a Unix socket; it is shown as a parameter, as libpq reads it.
    const QString host = given["host"];
    const bool socketFolder = host.startsWith(QLatin1Char('/'));
    parsed.shown = QStringLiteral("postgresql://");
    if (!given["user"].isEmpty()) {
        parsed.shown += given["user"] + QLatin1Char('@');
    }
    if (!socketFolder) {
        parsed.shown += host;
        if (!given["port"].isEmpty()) {
            parsed.shown += QLatin1Char(':') + given["port"];
        }
    }
    // For u@h:5433/d?sslmode=require the text ends in u@h:5433/d; for a socket folder it ends in
    // /d?host=/run/pg&port=5433.
    parsed.shown += QLatin1Char('/') + given["dbname"];
    if (socketFolder) {
        parsed.shown += QStringLiteral("?host=") + host;
        if (!given["port"].isEmpty()) {
            parsed.shown += QStringLiteral("&port=") + given["port"];
        }
    }
    return parsed;
}

} // namespace korva::store
