#include "store/CaseStore.h"

#include "io/CaseFile.h"
#include "store/FolderStore.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

#include <array>

namespace korva::store {

NextItem NextOf(const responce& record) {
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
    std::array<quint32, 6> words{};
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    const QByteArray bytes(reinterpret_cast<const char*>(words.data()), sizeof(words));
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

bool SameSecret(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) {
        return false;
    }
    unsigned char difference = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    }
    return difference == 0;
}

std::unique_ptr<CaseStore> OpenStore(const QString& location, QString& error) {
    if (location.isEmpty()) {
        error = QStringLiteral("Es ist kein Ordner für die Fälle angegeben.");
        return nullptr;
    }
    return std::make_unique<FolderStore>(location);
}

} // namespace korva::store
