/*
 * Adds, changes, lists and removes player accounts. Register binds the options to fields, CLI11
 * fills them, and Run calls the method for the subcommand that Chosen found. Changes go through a
 * write transaction that must be committed, and Finish turns the resulting status into a message
 * and exit code. Add and Passwd also read a password, hash it and wipe the plain text before they
 * begin that transaction. Add and Alias ask AliasAllowed, inside the transaction that stores the
 * alias, whether another player has it.
 */
#include "cli/UserCommands.h"

#include <sodium.h>
#include <termios.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <iostream>
#include <nlohmann/json.hpp>

#include "auth/PasswordHash.h"
#include "cli/NameRules.h"
#include "cli/TextTable.h"
#include "http/GamePortHandler.h"
#include "store/Database.h"

// Six subcommands share name_, and add and alias share aliasArg_; only one subcommand is accepted
// per run, so they cannot overwrite each other. The alias is optional for add and required for
// alias.
void CUserCommands::Register(CLI::App& app)
{
    CLI::App* user = app.add_subcommand("user", "Manage players");
    user->require_subcommand(1);
    add_ = user->add_subcommand("add", "Add a player; asks for the password (or reads it from standard input)");
    add_->add_option("NAME", name_, "login name")->required();
    add_->add_option("--alias", aliasArg_, "name shown in the tables (none: the game refuses the login)");
    passwd_ = user->add_subcommand("passwd", "Set a player's password; asks for it (or reads it from standard input)");
    passwd_->add_option("NAME", name_, "login name")->required();
    alias_ = user->add_subcommand("alias", "Set the name a player is shown under");
    alias_->add_option("NAME", name_, "login name")->required();
    alias_->add_option("ALIAS", aliasArg_, "up to 32 bytes, unique, without #, <, %, STATE or ALIAS")->required();
    lock_ = user->add_subcommand("lock", "Refuse a player's logins");
    lock_->add_option("NAME", name_, "login name")->required();
    unlock_ = user->add_subcommand("unlock", "Accept a player's logins again");
    unlock_->add_option("NAME", name_, "login name")->required();
    remove_ = user->add_subcommand("remove", "Remove a player and every result of theirs");
    remove_->add_option("NAME", name_, "login name")->required();
    list_ = user->add_subcommand("list", "List every player");
    list_->add_flag("--json", json_, "print JSON for scripts");
}

bool CUserCommands::Chosen() const
{
    for (CLI::App* c : {add_, passwd_, alias_, lock_, unlock_, remove_, list_})
        if (c && c->parsed()) return true;
    return false;
}

// Call only when Chosen is true: the pointers are used without a test, and list is what remains
// when the others were not parsed.
int CUserCommands::Run()
{
    if (add_->parsed()) return Add();
    if (passwd_->parsed()) return Passwd();
    if (alias_->parsed()) return Alias();
    if (lock_->parsed()) return SetLocked(true);
    if (unlock_->parsed()) return SetLocked(false);
    if (remove_->parsed()) return Remove();
    return List();
}

// Silent on success. NotFound names the user from name_; other failures print the caller's text.
// Add handles Duplicate before it comes here, because this method has no message of its own for
// it.
int CUserCommands::Finish(DbStatus status, const char* failure)
{
    if (status == DbStatus::NotFound) context_.Error() << "no user " << name_ << "\n";
    else if (status != DbStatus::Ok) context_.Error() << failure << "\n";
    return status == DbStatus::Ok ? CAdminContext::kDone : CAdminContext::kFailed;
}

// Reads one line as the password, without its line ending. At a terminal it prompts with echo off
// and asks twice; from a pipe or another stream it reads once and prompts for nothing. On false
// the reason has been printed already.
bool CUserCommands::ReadPassword(std::string& password)
{
    // Terminal settings apply to the process's standard input, so they are touched only if the
    // context really reads std::cin and that is a terminal.
    const bool tty = &context_.in == &std::cin && isatty(STDIN_FILENO);
    auto readLine = [&](const char* prompt, std::string& line) {
        termios saved{};
        if (tty) {
            // Echo goes off before the prompt shows, so nothing typed at once is echoed.
            tcgetattr(STDIN_FILENO, &saved);
            termios quiet = saved;
            quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
            tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
            // The prompt goes to the error stream, which keeps it out of redirected standard
            // output, and is flushed because no newline follows it.
            context_.err << prompt << std::flush;
        }
        // getline succeeds on a last line without a newline, so piped input need not end in one.
        // It fails only if the input ends before any character.
        bool got = static_cast<bool>(std::getline(context_.in, line));
        if (tty) {
            tcsetattr(STDIN_FILENO, TCSANOW, &saved);
            // The Enter key was not echoed either, so the cursor is still on the prompt's line.
            context_.err << "\n";
        }
        // Input with CRLF line endings leaves a carriage return, which would otherwise become part
        // of the password.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        return got;
    };
    bool got = readLine("Password: ", password);
    if (got && tty) {
        // Typed blind, so typed twice.
        std::string again;
        // If the input ends at the second prompt, that counts as a mismatch.
        bool same = readLine("Password again: ", again) && again == password;
        // The copy is wiped whether or not the two agree; sodium_memzero is used because the
        // compiler may drop an ordinary memset of memory that is not read again.
        sodium_memzero(again.data(), again.size());
        if (!same) {
            sodium_memzero(password.data(), password.size());
            context_.Error() << "the two passwords differ\n";
            return false;
        }
    }
    // The length is counted in bytes, so a character outside ASCII counts more than once. An empty
    // line is read successfully and is refused here.
    if (!got || password.empty() || password.size() > CGamePortHandler::kMaxPassword) {
        context_.Error() << "give the password (1 to " << CGamePortHandler::kMaxPassword
                         << " bytes) on standard input or at the prompt\n";
        return false;
    }
    return true;
}

// True if the alias is free or already belongs to this very user, so setting the same alias again
// is allowed. On false the message has been printed, and callers return without Finish.
bool CUserCommands::AliasAllowed(CDbTransaction& txn, const std::string& name, const std::string& alias)
{
    std::string owner;
    DbStatus s = txn.FindAliasOwner(alias, owner);
    if (s == DbStatus::Ok && owner != name) {
        context_.Error() << "the alias " << alias << " is taken by user " << owner << "\n";
        return false;
    }
    if (s == DbStatus::Failed) context_.Error() << "the users could not be read\n";
    return s != DbStatus::Failed;
}

int CUserCommands::Add()
{
    std::string problem = UserNameProblem(name_);
    if (!problem.empty()) {
        context_.Error() << "the user name " << problem << "\n";
        return CAdminContext::kUsage;
    }
    // The alias is checked only if one was given; problem is assigned inside the condition and
    // reused for the message.
    if (!aliasArg_.empty() && !(problem = AliasProblem(aliasArg_)).empty()) {
        context_.Error() << "the alias " << problem << "\n";
        return CAdminContext::kUsage;
    }
    // The database is opened before the password is asked for, so an unusable one shows before
    // anything is typed.
    std::unique_ptr<CDatabase> db = context_.OpenAndMigrate();
    if (!db) return CAdminContext::kFailed;
    std::string password;
    if (!ReadPassword(password)) return CAdminContext::kUsage;
    UserRow user;
    user.name = name_;
    user.alias = aliasArg_;
    user.passHash = CPasswordHash::Hash(password);
    sodium_memzero(password.data(), password.size());
    // Begun only now, so no write transaction stays open while the operator types or the hash is
    // computed.
    auto txn = db->Begin(CDatabase::Mode::Write);
    if (txn && !aliasArg_.empty() && !AliasAllowed(*txn, name_, aliasArg_)) return CAdminContext::kFailed;
    // An empty hash means that hashing failed; nothing may be stored then.
    DbStatus s = txn && !user.passHash.empty() ? txn->AddUser(user) : DbStatus::Failed;
    if (s == DbStatus::Ok) s = txn->Commit();
    // Adding an existing user with that user's own alias passes AliasAllowed and ends up here.
    if (s == DbStatus::Duplicate) {
        context_.Error() << "user " << name_ << " exists already\n";
        return CAdminContext::kFailed;
    }
    return Finish(s, "the user could not be stored");
}

int CUserCommands::Passwd()
{
    std::unique_ptr<CDatabase> db = context_.OpenAndMigrate();
    if (!db) return CAdminContext::kFailed;
    {
        // Asking for a password of nobody would waste the typing.
        auto look = db->Begin(CDatabase::Mode::Read);
        UserRow user;
        DbStatus found = look ? look->FindUser(name_, user) : DbStatus::Failed;
        if (found != DbStatus::Ok) return Finish(found, "the users could not be read");
    }
    std::string password;
    if (!ReadPassword(password)) return CAdminContext::kUsage;
    std::string hash = CPasswordHash::Hash(password);
    sodium_memzero(password.data(), password.size());
    // The user is looked up afresh by name in this transaction, as the earlier check no longer
    // holds anything; Finish reports the status found now.
    auto txn = db->Begin(CDatabase::Mode::Write);
    DbStatus s = txn && !hash.empty() ? txn->SetPassword(name_, hash) : DbStatus::Failed;
    if (s == DbStatus::Ok) s = txn->Commit();
    return Finish(s, "the password could not be stored");
}

int CUserCommands::Alias()
{
    std::string problem = AliasProblem(aliasArg_);
    if (!problem.empty()) {
        context_.Error() << "the alias " << problem << "\n";
        return CAdminContext::kUsage;
    }
    std::unique_ptr<CDatabase> db = context_.OpenAndMigrate();
    if (!db) return CAdminContext::kFailed;
    auto txn = db->Begin(CDatabase::Mode::Write);
    // The check and the change share one transaction, so the answer about the owner still applies
    // when the alias is set.
    if (txn && !AliasAllowed(*txn, name_, aliasArg_)) return CAdminContext::kFailed;
    DbStatus s = txn ? txn->SetAlias(name_, aliasArg_) : DbStatus::Failed;
    if (s == DbStatus::Ok) s = txn->Commit();
    return Finish(s, "the alias could not be stored");
}

int CUserCommands::SetLocked(bool locked)
{
    std::unique_ptr<CDatabase> db = context_.OpenAndMigrate();
    if (!db) return CAdminContext::kFailed;
    auto txn = db->Begin(CDatabase::Mode::Write);
    DbStatus s = txn ? txn->SetLocked(name_, locked) : DbStatus::Failed;
    if (s == DbStatus::Ok) s = txn->Commit();
    return Finish(s, "the user could not be changed");
}

int CUserCommands::Remove()
{
    std::unique_ptr<CDatabase> db = context_.OpenAndMigrate();
    if (!db) return CAdminContext::kFailed;
    auto txn = db->Begin(CDatabase::Mode::Write);
    // RemoveUser reports through this how many results went with the player; the count is printed
    // only after the commit.
    int64_t results = 0;
    DbStatus s = txn ? txn->RemoveUser(name_, results) : DbStatus::Failed;
    if (s == DbStatus::Ok) s = txn->Commit();
    if (s == DbStatus::Ok)
        context_.out << "removed user " << name_ << " and " << results << (results == 1 ? " result\n" : " results\n");
    return Finish(s, "the user could not be removed");
}

int CUserCommands::List()
{
    std::unique_ptr<CDatabase> db = context_.OpenAndMigrate();
    if (!db) return CAdminContext::kFailed;
    auto txn = db->Begin(CDatabase::Mode::Read);
    std::vector<UserSummary> users;
    DbStatus s = txn ? txn->ListUsers(users) : DbStatus::Failed;
    if (s != DbStatus::Ok) return Finish(s, "the users could not be read");
    if (json_) {
        // The ordered type keeps the keys as written here, where the plain json type would sort
        // them.
        nlohmann::ordered_json list = nlohmann::ordered_json::array();
        for (const UserSummary& u : users)
            list.push_back({{"name", u.name}, {"alias", u.alias}, {"locked", u.locked}, {"results", u.results}});
        context_.out << list.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << "\n";
        return CAdminContext::kDone;
    }
    // A missing alias shows as "-" so that the column is not blank; the JSON above keeps the empty
    // string.
    CTextTable table({"NAME", "ALIAS", "LOCKED", "RESULTS"}, {false, false, false, true});
    for (const UserSummary& u : users)
        table.AddRow({u.name, u.alias.empty() ? "-" : u.alias, u.locked ? "yes" : "no", std::to_string(u.results)});
    table.Write(context_.out);
    return CAdminContext::kDone;
}
