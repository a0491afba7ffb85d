#pragma once
// A database of its own for one test, on the private PostgreSQL server that CTest starts for the run
// (scripts/test-database, the fixture "database"); dropped again at the end. The server's address comes
// in KORVA_TEST_DATABASE (the URI of its database "postgres", as superuser over its Unix socket).

#include "store/PgConnection.h"

#include <QCoreApplication>
#include <QString>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <string>

namespace korva::test {

class TestDatabase {
public:
    TestDatabase() {
        const char* admin = std::getenv("KORVA_TEST_DATABASE");
#ifdef KORVA_TEST_DATABASE
        if (admin == nullptr || *admin == '\0') {
            admin = KORVA_TEST_DATABASE;
        }
#endif
        if (admin == nullptr || *admin == '\0') {
            ADD_FAILURE() << "KORVA_TEST_DATABASE is not set: run the database tests through ctest, which starts "
                             "the private server (scripts/test-database).";
            return;
        }
        static std::atomic<int> counter{0};
        name_ = "korva_t_" + std::to_string(QCoreApplication::applicationPid()) + "_" + std::to_string(++counter);
        admin_ = admin;
        QString error;
        maintenance_ = store::PgConnection::Open(admin_, QStringLiteral("Testserver"), error);
        if (!maintenance_) {
            ADD_FAILURE() << error.toStdString();
            return;
        }
        // The name is this test's own, never outside input.
        const store::PgResult made = maintenance_->Command(("CREATE DATABASE " + name_).c_str());
        EXPECT_TRUE(made.Ok()) << made.Message().toStdString();
    }
    ~TestDatabase() {
        if (maintenance_) {
            maintenance_->Command(("DROP DATABASE IF EXISTS " + name_ + " WITH (FORCE)").c_str());
        }
    }
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;

    // The URI of this test's database, for the superuser or for `user`.
    QString Uri(const std::string& user = "postgres") const {
        return QString::fromStdString(UriOf(name_, user));
    }

    // Runs `sql` in this test's database as superuser (roles, rights, data a test needs).
    store::PgResult Sql(const std::string& sql) {
        if (!superuser_) {
            QString error;
            superuser_ = store::PgConnection::Open(UriOf(name_, "postgres"), QStringLiteral("Testdatenbank"), error);
            EXPECT_TRUE(superuser_) << error.toStdString();
        }
        return superuser_ ? superuser_->Command(sql.c_str()) : store::PgResult();
    }

private:
    std::string UriOf(const std::string& database, const std::string& user) const {
        // The maintenance URI is postgresql:///postgres?host=…&user=postgres: the same server, another
        // database and user.
        std::string uri = admin_;
        const std::size_t at = uri.find("/postgres?");
        if (at != std::string::npos) {
            uri.replace(at, 10, "/" + database + "?");
        }
        const std::size_t userAt = uri.find("user=postgres");
        if (userAt != std::string::npos) {
            uri.replace(userAt, 13, "user=" + user);
        }
        return uri;
    }

    std::string admin_;
    std::string name_;
    std::unique_ptr<store::PgConnection> maintenance_;
    std::unique_ptr<store::PgConnection> superuser_;
};

} // namespace korva::test
