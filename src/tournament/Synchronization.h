#pragma once
// CSynchronization: one exchange with the tournament server, started by the login dialog of the
// tournament screen. It logs in, sends the player's result of every online tournament, drops
// the tournaments the server has dealt with, fetches the tournament list and every online table,
// and keeps the user name (never the password) after a fully successful run. Progress and
// errors show in a message box over the screen, each for a fixed time or until a tap.
//
// Threads: the run's steps are screen code and run on the screen-code thread inside the
// dialog's tap; each request runs on a CRequestWorker while this thread keeps presenting frames,
// so the window stays live and the message stays drawn. The whole run has a time limit on the
// program's clock (120 s, or QUILLO_SYNC_TIMEOUT_MS): when it runs out the connection is closed,
// which fails a pending request at once, and the run ends with "ERROR: TimeOUT!" keeping the
// dialog open. A quit (the window closed) cancels the run the same way and ends it without
// another message or store change.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "core/WString.h"
#include "tournament/GamePort.h"
#include "tournament/RequestWorker.h"

class CFilledRect;
class CHttpConnection;
class CLabel;
class CTournamentList;
class CTournamentScreen;

class CSynchronization {
public:
    static constexpr uint32_t kDefaultTimeoutMs = 120000;
    static constexpr uint32_t kProgressMs = 1000;
    static constexpr uint32_t kErrorMs = 3000;

    explicit CSynchronization(CTournamentScreen& screen);
    ~CSynchronization();
    CSynchronization(const CSynchronization&) = delete;
    CSynchronization& operator=(const CSynchronization&) = delete;

    // The whole run; returns when it has ended. Does nothing when a field is empty.
    void Run();

    // QUILLO_SYNC_TIMEOUT_MS when it holds a positive whole number, else 120 s.
    static uint32_t TimeLimit();

private:
    enum class Ending {
        kDone,      // every step succeeded
        kFailed,    // a step failed and said so
        kTimedOut,  // "ERROR: TimeOUT!" has been shown
        kQuit,      // the program is ending
    };

    enum class SendOutcome {
        kDealtWith,  // sent, or refused for good: the tournament goes
        kFailed,     // the run stops sending
        kQuit,
    };

    Ending Exchange();
    Ending Login();
    Ending SendResults();
    // Shows what the send of tournament `id` came to.
    SendOutcome ReportSend(uint32_t id, GamePortResult result);
    Ending FetchTournaments();
    Ending FetchTables();

    // Shows the text in the status line for ms or until a tap. False when the program is ending.
    bool Show(const CWString& text, uint32_t ms);
    Ending Fail(const CWString& text);
    Ending TimedOut();
    // A result code's error message for the steps that share them; empty for Ok.
    CWString ErrorText(GamePortResult result) const;
    // Runs the request on a worker, presenting frames until it ends; Failed at once once the run
    // is cancelled or the program is ending.
    GamePortResult Perform(CRequestWorker::Request request);
    // True once the time limit has run out (closing the connection then).
    bool Cancelled();
    void Cancel();
    bool Quitting();

    static constexpr size_t kStatusLines = 3;
    static constexpr int kStatusY = 120;
    static constexpr int kStatusWidth = 266;  // inside the box's border, a little room each side

    void AddMessageBox();
    void SetStatus(const CWString& text);
    void Finish(Ending ending);

    CTournamentScreen& screen_;
    CWString name_;
    CWString prefix_;
    std::unique_ptr<CHttpConnection> connection_;
    CFilledRect* box_ = nullptr;
    CLabel* status_ = nullptr;     // the first line
    CLabel* moreStatus_[kStatusLines - 1] = {};
    uint32_t deadline_ = 0;
    bool cancelled_ = false;
    bool quitting_ = false;
};
