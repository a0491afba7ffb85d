/*
 * Holds what does not depend on the kind of store: the item due, the making, hashing and comparing
 * of invitation tokens, the form of keys and locations, and a ReadEach built on a store's own List
 * and Read. A token from NewToken goes through TokenHash to become the text that FindByTokenHash
 * looks up.
 */
#include "store/CaseStore.h"

#include "io/CaseFile.h"
#include "io/FileAccess.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

#include <array>

namespace korva::store {

NextItem NextOf(const responce& record) {
    // Asked first, so that a complete case gives {0, 0} whatever position it still holds.
    if (IsComplete(record)) {
        return {};
    }
    if (record.CurConcept == 0) {
        return {1, 1}; // the practice item is never stored: the first real item is due
    }
    return {record.CurConcept, record.CurScale};
}

int TotalItems(const responce& record) {
    return record.ConceptCount * record.ScaleCount;
}

std::string TokenHash(const QByteArray& token) {
    return QCryptographicHash::hash(token, QCryptographicHash::Sha256).toHex().toStdString();
}

QByteArray NewToken() {
    // Six words of 4 bytes are 24 bytes, which base64 turns into 32 characters.
    std::array<quint32, 6> words{};
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    const QByteArray bytes(reinterpret_cast<const char*>(words.data()), sizeof(words));
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

bool SameSecret(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) {
        return false;
    }
    // Differing bits gather here without an early exit, so the loop's length depends on the size
    // alone.
    unsigned char difference = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    }
    return difference == 0;
}

// So "a.SED" passes, while ".sed" fails for its leading dot.
bool IsCaseKey(const QString& key) {
    // A key names a file in a folder and nothing else: no separators, no hidden or special names.
    return !key.isEmpty() && key.size() <= 255 && !key.startsWith(QLatin1Char('.')) &&
           !key.contains(QLatin1Char('/')) && !key.contains(QLatin1Char('\\')) && !key.contains(QLatin1Char(':')) &&
           io::FindControlCharacter(key, false) < 0 && key.endsWith(QStringLiteral(".sed"), Qt::CaseInsensitive);
}

bool IsDatabaseUri(const QString& location) {
    return location.startsWith(QLatin1String("postgresql://"), Qt::CaseInsensitive) ||
           location.startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive);
}

bool CaseStore::ReadEach(const CaseVisitor& visit, QString& error) {
    std::vector<QString> keys;
    if (!List(keys, error)) {
        return false;
    }
    auto record = std::make_unique<responce>(); // a case is large: one record serves them all
    for (const QString& key : keys) {
        io::CaseInvitation invitation;
        const std::optional<io::ReadError> failed = Read(key, *record, &invitation);
        // An unreadable case is reported and the reading goes on. After a failure the shared
        // record may still hold the previous case, hence the null; a visitor must copy what it
        // wants to keep, as the next Read overwrites it.
        if (!(failed ? visit(key, nullptr, nullptr, &*failed) : visit(key, record.get(), &invitation, nullptr))) {
            return false;
        }
    }
    return true;
}

} // namespace korva::store
