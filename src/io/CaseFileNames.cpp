/*
 * Builds the path for a new case file in one of two styles: one carries the participant's name,
 * the other only test day, start time and a random code. NewCaseFilePath chooses the style, draws
 * codes until one is new to the folder, then numbers the name while it is taken. CaseCodeOf reads
 * the code back out of a file name, so its pattern and the format in PrivateCaseFileName must
 * change together. Nothing here creates a file.
 */
#include "io/CaseFileNames.h"

#include "io/CaseFile.h"
#include "io/CaseLock.h"
#include "io/Format.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

namespace korva::io {

namespace {

QString RandomCode(QRandomGenerator& random) {
    // The terminating null of the alphabet is not a character to draw, hence the minus one.
    constexpr int size = static_cast<int>(sizeof(CaseCodeAlphabet)) - 1;
    QString code;
    for (int i = 0; i < CaseCodeLength; ++i) {
        code += QLatin1Char(CaseCodeAlphabet[random.bounded(size)]);
    }
    return code;
}

// The codes of the cases in `folder`: a new one must be told apart from them by its code alone.
QSet<QString> CodesIn(const QString& folder) {
    QSet<QString> codes;
    // Hidden and system entries are listed too, so that their codes also count as used.
    const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names) {
        const QString code = CaseCodeOf(name);
        if (!code.isEmpty()) {
            codes.insert(code);
        }
    }
    return codes;
}

bool Taken(const QString& path) {
    // exists() follows links and is false for a dangling one, so links are asked for separately. A
    // lock alone also takes the name.
    return QFileInfo::exists(path) || QFileInfo(path).isSymLink() || QFileInfo::exists(CaseLockPath(path));
}

} // namespace

QDate ReadCaseDate(const QString& text) {
    return QDate::fromString(text.trimmed(), QStringLiteral("d.M.yyyy"));
}

QString CaseTestDay(const QString& testDate, const QDate& today) {
    const QDate day = ReadCaseDate(testDate);
    // "5.3.2024" gives "2024-03-05"; text that is no valid date gives the day passed as `today`.
    return (day.isValid() ? day : today).toString(QStringLiteral("yyyy-MM-dd"));
}

QString CaseFileName(const QString& testDate, const QString& name, const QDateTime& started) {
    // Reduces text to ASCII letters, digits, hyphens and single underscores: "Müller, Jörg"
    // becomes "Mueller_Joerg", as the blank after the comma finds an underscore already there.
    auto reduce = [](const QString& text, int maxLength) {
        QString out;
        for (const QChar ch : text) {
            switch (ch.unicode()) {
            case 0x00E4:
                out += QStringLiteral("ae");
                continue;
            case 0x00F6:
                out += QStringLiteral("oe");
                continue;
            case 0x00FC:
                out += QStringLiteral("ue");
                continue;
            case 0x00C4:
                out += QStringLiteral("Ae");
                continue;
            case 0x00D6:
                out += QStringLiteral("Oe");
                continue;
            case 0x00DC:
                out += QStringLiteral("Ue");
                continue;
            case 0x00DF:
                out += QStringLiteral("ss");
                continue;
            default:
                break;
            }
            const char16_t u = ch.unicode();
            const bool safe = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '-';
            if (safe) {
                out += ch;
            } else if (!out.endsWith(QLatin1Char('_')) && !out.isEmpty()) {
                out += QLatin1Char('_'); // separators, blanks, path characters, dots, controls
            }
        }
        // A trailing separator would otherwise double the underscore that joins the parts.
        while (out.endsWith(QLatin1Char('_')) || out.endsWith(QLatin1Char('-'))) {
            out.chop(1);
        }
        while (out.startsWith(QLatin1Char('-'))) {
            out.remove(0, 1);
        }
        return out.left(maxLength);
    };
    QString date = reduce(testDate, 20);
    QString who = reduce(name, 40);
    if (date.isEmpty()) {
        date = started.date().toString(QStringLiteral("yyyy-MM-dd"));
    }
    if (who.isEmpty()) {
        who = QStringLiteral("Fall");
    }
    return date + QLatin1Char('_') + who + QLatin1Char('_') + started.toString(QStringLiteral("yyyyMMdd-HHmmss")) +
           QStringLiteral(".sed");
}

QString PrivateCaseFileName(const QString& testDate, const QDateTime& started, const QString& code) {
    // The time stops at the minute, so cases started within the same minute differ by their code.
    return Format(u"%1_%2_%3.sed", CaseTestDay(testDate, started.date()),
                  started.time().toString(QStringLiteral("HHmm")), code);
}

QString CaseCodeOf(const QString& fileName) {
    // The optional "-2" keeps numbered names recognisable, and with no end anchor a name that goes
    // on after ".sed" still yields its code.
    static const QRegularExpression named(
        Format(u"^\\d{4}-\\d{2}-\\d{2}_\\d{4}_([A-Z0-9]{%1})(-\\d+)?\\.sed", CaseCodeLength));
    const QRegularExpressionMatch m = named.match(fileName);
    return m.hasMatch() ? m.captured(1) : QString();
}

QString NewCaseFilePath(const QString& folder, const QString& testDate, const QString& name, const QDateTime& started,
                        bool withName, QRandomGenerator& random) {
    const QDir dir(folder);
    QString fileName;
    if (withName) {
        fileName = CaseFileName(testDate, name, started);
    } else {
        const QSet<QString> codes = CodesIn(folder);
        QString code = RandomCode(random);
        // Over 200,000 codes: a folder that holds nearly all of them takes a number below.
        for (int attempt = 0; codes.contains(code) && attempt < 10000; ++attempt) {
            code = RandomCode(random);
        }
        fileName = PrivateCaseFileName(testDate, started, code);
    }
    const QString stem = fileName.chopped(4); // without ".sed"
    QString path = dir.filePath(fileName);
    // Counting starts at 2 because the plain name is the first: when "X.sed" is taken, "X-2.sed"
    // is tried next.
    for (int n = 2; Taken(path) && n < 1000; ++n) {
        path = dir.filePath(Format(u"%1-%2.sed", stem, n));
    }
    return path;
}

} // namespace korva::io
