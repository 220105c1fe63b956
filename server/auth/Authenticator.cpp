#include "auth/Authenticator.h"

#include "auth/PasswordHash.h"

CAuthenticator::CAuthenticator() : dummyHash_(CPasswordHash::Hash("no such user")) {}

LoginOutcome CAuthenticator::Login(CDbTransaction& txn, std::string_view name,
                                   std::string_view password, std::string_view clientAddress,
                                   int64_t now, UserRow& user)
{
    if (userThrottle_.Closed(name, now) || addressThrottle_.Closed(clientAddress, now))
        return LoginOutcome::Failed;
    DbStatus found = txn.FindUser(name, user);
    if (found == DbStatus::Failed) return LoginOutcome::Error;
    if (found == DbStatus::NotFound) {
        VerifyHash(dummyHash_, password);
        CountFailure(name, clientAddress, now);
        return LoginOutcome::Failed;
    }
    if (!PasswordMatches(user, password, now)) {
        CountFailure(name, clientAddress, now);
        return LoginOutcome::Failed;
    }
    userThrottle_.Succeeded(name);
    addressThrottle_.Succeeded(clientAddress);
    return user.locked ? LoginOutcome::Locked : LoginOutcome::Ok;
}

bool CAuthenticator::PasswordMatches(const UserRow& user, std::string_view password, int64_t now)
{
    if (cache_.Check(user.name, password, user.passHash, now)) return true;
    if (!VerifyHash(user.passHash, password)) return false;
    cache_.Remember(user.name, password, user.passHash, now);
    return true;
}

void CAuthenticator::CountFailure(std::string_view name, std::string_view clientAddress,
                                  int64_t now)
{
    userThrottle_.Failed(name, now);
    addressThrottle_.Failed(clientAddress, now);
}

bool CAuthenticator::VerifyHash(const std::string& hash, std::string_view password)
{
    hashing_.acquire();
    bool ok = CPasswordHash::Verify(hash, password);
    hashing_.release();
    return ok;
}
