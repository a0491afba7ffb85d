/*
 * Takes the rights of others away from files and folders, and tells whether others have any. On
 * Unix this works on mode bits through stat, mkdir and chmod; on Windows an access list is built
 * from the user's SID and replaces the one on the file or folder. Functions that change something
 * return false and fill `reason` on failure, while ReadableByOthers only answers the question and
 * reports no errors.
 */
#include "io/PrivateFiles.h"

#include "io/FileAccess.h"
#include "io/Format.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

#ifdef Q_OS_WIN
#include <windows.h>

#include <aclapi.h>
#include <sddl.h>

#include <string>
#include <vector>
#endif

namespace korva::io {

namespace {

#ifdef Q_OS_UNIX
// The result is false in every case, so a call can end in `|| Fail(reason, errno)`: the reason is
// filled only when the system call before it failed.
bool Fail(QString& reason, int error) {
    reason = SystemErrorText(error);
    return false;
}

// One folder of the path, made for the owner alone; an existing one is left as it is.
bool MakeOwnFolder(const QByteArray& native, QString& reason) {
    if (::mkdir(native.constData(), 0700) == 0) {
        // The umask may have taken the owner's rights too.
        return ::chmod(native.constData(), 0700) == 0 || Fail(reason, errno);
    }
    // EEXIST means that the folder appeared after the search for missing ones. MakeFolderPrivate
    // still checks the type and rights of the last folder afterwards.
    return errno == EEXIST || Fail(reason, errno);
}
#endif

#ifdef Q_OS_WIN
std::wstring Native(const QString& path) {
    return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()).toStdWString();
}

QString WindowsFailure(DWORD error) {
    return Format(u"Die Zugriffsrechte lassen sich nicht setzen (Windows-Fehler %1).", error);
}

// The TOKEN_USER of the running program: the user's SID.
std::vector<BYTE> CurrentUser() {
    std::vector<BYTE> buffer;
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) {
        return buffer;
    }
    DWORD size = 0;
    // This first call only asks for the size, since a SID has no fixed length. It is expected to
    // fail and leaves the number of bytes in `size`.
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    buffer.resize(size);
    if (size == 0 || !GetTokenInformation(token, TokenUser, buffer.data(), size, &size)) {
        buffer.clear();
    }
    CloseHandle(token);
    return buffer;
}

// The SID lies inside the buffer `user`, so the pointer holds only while that vector lives and is
// not resized.
PSID UserSid(std::vector<BYTE>& user) {
    return user.empty() ? nullptr : reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid;
}

// Whoever may read a user's files anyway: the user, the system and the administrators.
bool Trusted(PSID sid, PSID user) {
    // When the user is not known (null), only the well-known SIDs match, and the user's own entry
    // then counts as somebody else's.
    return (user != nullptr && EqualSid(sid, user)) || IsWellKnownSid(sid, WinLocalSystemSid) ||
           IsWellKnownSid(sid, WinBuiltinAdministratorsSid) || IsWellKnownSid(sid, WinCreatorOwnerSid);
}
#endif

} // namespace

#ifdef Q_OS_WIN
std::shared_ptr<void> OwnerOnlySecurityDescriptor(bool folder) {
    std::vector<BYTE> user = CurrentUser();
    LPWSTR sidText = nullptr;
    if (UserSid(user) == nullptr || !ConvertSidToStringSidW(UserSid(user), &sidText)) {
        return nullptr;
    }
    // P: nothing is inherited from the folder above; OICI: a folder passes its entries on to its contents.
    const QString inherit = folder ? QStringLiteral("OICI") : QString();
    // For a folder this gives D:P(A;OICI;FA;;;SID)(A;OICI;FA;;;SY): full access (FA) for the user
    // and the system (SY), and no further entry.
    const QString sddl = Format(u"D:P(A;%1;FA;;;%2)(A;%1;FA;;;SY)", inherit, QString::fromWCharArray(sidText));
    LocalFree(sidText);
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.toStdWString().c_str(), SDDL_REVISION_1, &descriptor,
                                                              nullptr)) {
        return nullptr;
    }
    // The conversion allocates the descriptor for the caller to release with LocalFree, hence the
    // deleter.
    return std::shared_ptr<void>(descriptor, [](void* d) { LocalFree(d); });
}

namespace {
bool SetOwnerOnly(const QString& path, bool folder, QString& reason) {
    // `acl` will point into this descriptor, so it must live until SetNamedSecurityInfoW has
    // returned.
    const std::shared_ptr<void> descriptor = OwnerOnlySecurityDescriptor(folder);
    BOOL present = FALSE;
    BOOL defaulted = FALSE;
    PACL acl = nullptr;
    if (!descriptor || !GetSecurityDescriptorDacl(descriptor.get(), &present, &acl, &defaulted) || !present) {
        reason = WindowsFailure(GetLastError());
        return false;
    }
    std::wstring native = Native(path);
    // The PROTECTED flag cuts off inheritance; without it, entries of the folder above could be
    // merged in again. Owner, group and audit list are passed as null and stay as they are.
    const DWORD result = SetNamedSecurityInfoW(native.data(), SE_FILE_OBJECT,
                                               DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION, nullptr,
                                               nullptr, acl, nullptr);
    if (result != ERROR_SUCCESS) {
        reason = WindowsFailure(result);
        return false;
    }
    return true;
}
} // namespace
#endif

bool MakeFolderPrivate(const QString& folder, QString& reason) {
    const QString absolute = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
#ifdef Q_OS_UNIX
    // The missing folders are made one by one from the top, so that none Korva makes is open to others
    // for a moment.
    QStringList missing;
    for (QString path = absolute; !QFileInfo::exists(path) && !QDir(path).isRoot();
         path = QFileInfo(path).absolutePath()) {
        // Prepending while walking up puts the topmost folder first, the order mkdir needs: with
        // only /a present, /a/b/c gives /a/b and then /a/b/c.
        missing.prepend(path);
    }
    for (const QString& path : missing) {
        if (!MakeOwnFolder(QFile::encodeName(path), reason)) {
            return false;
        }
    }
    const QByteArray native = QFile::encodeName(absolute);
    struct stat st {};
    if (::stat(native.constData(), &st) != 0) {
        return Fail(reason, errno);
    }
    if (!S_ISDIR(st.st_mode)) {
        return Fail(reason, ENOTDIR);
    }
    // Only the bits of group and others are dropped: 0755 becomes 0700, while 0500 is left
    // untouched. Skipping chmod where nothing has to change matters because only the owner or root
    // may call it.
    if ((st.st_mode & 077) != 0 && ::chmod(native.constData(), st.st_mode & 0700) != 0) {
        return Fail(reason, errno);
    }
    return true;
#else
    // mkpath also succeeds when the folder exists, so on Windows an existing folder gets its
    // access list replaced too.
    if (!QDir().mkpath(absolute)) {
        reason = QStringLiteral("Der Ordner lässt sich nicht anlegen.");
        return false;
    }
#ifdef Q_OS_WIN
    return SetOwnerOnly(absolute, true, reason);
#else
    return true;
#endif
#endif
}

bool ReadableByOthers(const QString& path) {
#ifdef Q_OS_UNIX
    struct stat st {};
    // A path that cannot be examined, such as a missing one, gives false, so false can also mean
    // that nothing was learned.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) {
        return false;
    }
    // A folder that others may enter lets them reach the files in it by name.
    const mode_t others = S_ISDIR(st.st_mode) ? (S_IRWXG | S_IRWXO) : (S_IRGRP | S_IROTH);
    // For a file only the read bits count: 0644 gives true, 0611 false. For a folder one bit of
    // group or others is enough, so 0711 gives true.
    return (st.st_mode & others) != 0;
#elif defined(Q_OS_WIN)
    std::wstring native = Native(path);
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetNamedSecurityInfoW(native.data(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl,
                              nullptr, &descriptor) != ERROR_SUCCESS) {
        return false;
    }
    std::vector<BYTE> user = CurrentUser();
    bool others = dacl == nullptr; // no access list: everybody may
    for (DWORD i = 0; dacl != nullptr && i < dacl->AceCount && !others; ++i) {
        void* ace = nullptr;
        if (!GetAce(dacl, i, &ace)) {
            continue;
        }
        const auto* header = static_cast<const ACE_HEADER*>(ace);
        // Deny entries are skipped, so an allow entry counts even where a deny entry overrides it.
        // Inherit-only entries apply to the contents and not to the object itself.
        if (header->AceType != ACCESS_ALLOWED_ACE_TYPE || (header->AceFlags & INHERIT_ONLY_ACE) != 0) {
            continue;
        }
        auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(ace);
        if ((allowed->Mask & (FILE_READ_DATA | GENERIC_READ | GENERIC_ALL)) != 0) {
            others = !Trusted(reinterpret_cast<PSID>(&allowed->SidStart), UserSid(user));
        }
    }
    // `dacl` and its entries lie inside the descriptor, which is why it is freed only after the
    // loop.
    LocalFree(descriptor);
    return others;
#else
    Q_UNUSED(path);
    return false;
#endif
}

bool MakeFilePrivate(const QString& path, QString& reason) {
#ifdef Q_OS_UNIX
    // The mode is replaced, not masked: a file at 0400 gains the owner's write right, and execute
    // bits go.
    return ::chmod(QFile::encodeName(path).constData(), 0600) == 0 || Fail(reason, errno);
#elif defined(Q_OS_WIN)
    return SetOwnerOnly(path, false, reason);
#else
    if (!QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        reason = QStringLiteral("Die Zugriffsrechte lassen sich nicht ändern.");
        return false;
    }
    return true;
#endif
}

} // namespace korva::io
