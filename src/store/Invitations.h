#pragma once
// Invitations to answer in a browser: an incomplete case in a store, as a new case would be, carrying
// the SHA-256 of a secret token; its link is BASE/r/TOKEN. The token is shown once, in the link, and
// stored nowhere.

#include "analysis/CaseRecord.h"

#include <QString>
#include <QStringList>

namespace korva::store {

class CaseStore;

inline constexpr int MaxInvitationsAtOnce = 1000;

// The base of the links when none is given: a server on this computer (`korva serve`'s default).
QString DefaultBaseUrl();

// `url` as links start with it (without a trailing slash), or an empty text with a German `error`
// when it is no http or https address of a host.
QString InvitationBase(const QString& url, QString& error);

// Makes `count` invitations for the participant, scales and concepts of `setup` (its progress and
// answers are not taken) in `store`, and puts one link per invitation into `links`. False with a
// German message when a case could not be stored; the invitations made before stay, with their links.
bool CreateInvitations(CaseStore& store, const responce& setup, int count, const QString& baseUrl, QStringList& links,
                       QString& error);

} // namespace korva::store
