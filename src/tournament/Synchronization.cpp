/*
 * Carries out one exchange with the game server for the login dialog: Run reads the two fields,
 * sets the deadline and puts up the message box, Exchange takes the steps in order, and Finish
 * takes everything down again. The steps hand back an Ending, and anything but kDone stops
 * Exchange at that point. Requests go through Perform, which watches for a quit and for the
 * deadline while a worker runs the request. The flags cancelled_ and quitting_ are shared by the
 * steps and are set but not cleared here, so an object serves a single run.
 */
#include "tournament/Synchronization.h"

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/clock/Clock.h"
#include "scene/AppLink.h"
#include "tournament/GamePortUrl.h"
#include "tournament/HttpConnection.h"
#include "tournament/TournamentList.h"
#include "tournament/TournamentScreen.h"
#include "tournament/TournamentState.h"
#include "ui/FilledRect.h"
#include "ui/Label.h"
#include "platform/gfx/BitmapFont.h"
#include "ui/TextBox.h"
#include "ui/TextMetrics.h"

namespace {
constexpr Colour kBoxBorder = 0x50BEFA;

CWString Text(const std::string& utf8) { return CWString::FromUtf8(utf8); }

// Builds the wording shared by the send messages: id 12 with "has been sent!" gives "Tournament:
// 12 has been sent!".
CWString TournamentText(uint32_t id, const char* what)
{
    return Text("Tournament: " + std::to_string(id) + " " + what);
}
}  // namespace

CSynchronization::CSynchronization(CTournamentScreen& screen) : screen_(screen) {}

// Defined here, where CHttpConnection is a complete type, because the header just forward-declares
// it and the unique_ptr has to destroy it. Finish leaves connection_ null after a run, hence the
// check.
CSynchronization::~CSynchronization()
{
    if (connection_) connection_->Close();
}

uint32_t CSynchronization::TimeLimit()
{
    const char* text = std::getenv("QUILLO_SYNC_TIMEOUT_MS");
    if (!text || !*text) return kDefaultTimeoutMs;
    uint32_t ms = 0;
    const char* end = text + std::strlen(text);
    // from_chars accepts no leading space or sign, and the ptr check below demands that the whole
    // text was used: "5000" gives 5000 ms, while "5s", "-1", "0" and a number too big for 32 bits
    // fall back to the default.
    const auto [ptr, ec] = std::from_chars(text, end, ms);
    // Past 2^31 ms the limit would wrap the signed tick comparison.
    if (ec != std::errc() || ptr != end || ms == 0 || ms > 0x7FFFFFFFu) return kDefaultTimeoutMs;
    return ms;
}

// The run

void CSynchronization::Run()
{
    CWString password;
    screen_.nameBox->GetText(name_);
    screen_.passwordBox->GetText(password);
    if (name_.Length() == 0 || password.Length() == 0) return;
    prefix_ = MakeCredentialsPrefix(name_, password);
    // The limit counts from here, so the time that messages stay up is part of it. Started at tick
    // 1000 with the default limit, the run expires at tick 121000.
    deadline_ = platform::TickCount() + TimeLimit();
    AddMessageBox();
    Finish(Exchange());
}

// The order matters: results are sent before the list is fetched again, and the tables come last
// because FetchTables walks the stored list which that fetch has renewed. Cancelled() is asked
// between steps so that an expired limit is reported as a time-out instead of as the failure of
// the next request.
CSynchronization::Ending CSynchronization::Exchange()
{
    if (!Show(u"Connecting...", kProgressMs)) return Ending::kQuit;
    connection_ = std::make_unique<CHttpConnection>();
    screen_.connection = connection_.get();
    if (!ConnectGamePort(*connection_, GamePortUrl())) return Fail(u"ERROR: Can't open connection!");
    if (!Show(u"Sending results...", kProgressMs)) return Ending::kQuit;
    if (Cancelled()) return TimedOut();

    if (const Ending e = Login(); e != Ending::kDone) return e;
    if (const Ending e = SendResults(); e != Ending::kDone) return e;
    if (Cancelled()) return TimedOut();
    if (const Ending e = FetchTournaments(); e != Ending::kDone) return e;
    if (Cancelled()) return TimedOut();
    return FetchTables();
}

CSynchronization::Ending CSynchronization::Login()
{
    const GamePortResult result = Perform([this] { return RequestTournamentList(*connection_, prefix_); });
    // Perform also returns Failed when a quit cut the request short, so the flag is checked before
    // the result is interpreted.
    if (quitting_) return Ending::kQuit;
    switch (result) {
    case GamePortResult::Ok:
        // The tournaments it brought are stored already.
        return Show(u"Login Passed!", kProgressMs) ? Ending::kDone : Ending::kQuit;
    case GamePortResult::UserLocked:
        // A locked user may also lack a game alias: both are said at login.
        if (!Show(ErrorText(result), kErrorMs)) return Ending::kQuit;
        return Fail(ErrorText(GamePortResult::NoAlias));
    default:
        return Fail(ErrorText(result));
    }
}

// Sends first and removes afterwards, even when a send failed. With tournaments 0, 7 and 9, where
// 7 is sent and 9 fails, 7 is removed, 9 stays for another run and the step ends as kFailed. A
// quit returns before the removal loop, so nothing is removed then.
CSynchronization::Ending CSynchronization::SendResults()
{
    CTournamentList list;
    list.LoadTournaments(CTournamentList::TournamentsPath());
    std::vector<uint32_t> removals;
    bool failed = false;
    for (int32_t i = 0; i < list.Count() && !failed; ++i) {
        const TournamentRecord t = *list.At(i);
        // Id 0 is the local tournament, which takes no part in the exchange.
        if (t.id == 0) continue;
        // The lambda borrows t by reference, which holds because Perform joins the worker before
        // it returns.
        const GamePortResult result =
            Perform([this, &t] { return SendTournamentGame(*connection_, prefix_, t); });
        if (quitting_) return Ending::kQuit;
        switch (ReportSend(t.id, result)) {
        case SendOutcome::kDealtWith: removals.push_back(t.id); break;
        case SendOutcome::kFailed: failed = true; break;
        case SendOutcome::kQuit: return Ending::kQuit;
        }
    }
    // What the server has dealt with goes, scores and all; what it lists comes back afresh.
    for (const uint32_t id : removals) {
        // The index is looked up anew for each id, because a removal shifts the records behind it.
        for (int32_t i = 0; i < list.Count(); ++i)
            if (list.At(i)->id == id) {
                list.RemoveTournament(i);
                break;
            }
    }
    return failed ? Ending::kFailed : Ending::kDone;
}

// Ok and the three refusals that concern this one tournament count as dealt with, so it leaves the
// list. Other errors keep it and stop the sending. A refusal reads like "ERROR: Tournament: 12 is
// EXPIRED!".
CSynchronization::SendOutcome CSynchronization::ReportSend(uint32_t id, GamePortResult result)
{
    const char* verdict = nullptr;
    switch (result) {
    case GamePortResult::Ok:
        return Show(TournamentText(id, "has been sent!"), kProgressMs) ? SendOutcome::kDealtWith : SendOutcome::kQuit;
    case GamePortResult::Expired: verdict = "is EXPIRED!"; break;
    case GamePortResult::Invalid: verdict = "is INVALID!"; break;
    case GamePortResult::Unavailable: verdict = "is UNAVAILABLE!"; break;
    default:
        // The login check of this step knows no alias problem.
        return Show(ErrorText(result == GamePortResult::NoAlias ? GamePortResult::Failed : result), kErrorMs)
                   ? SendOutcome::kFailed
                   : SendOutcome::kQuit;
    }
    return Show(CWString::Concat(CWString(u"ERROR: "), TournamentText(id, verdict)), kErrorMs)
               ? SendOutcome::kDealtWith
               : SendOutcome::kQuit;
}

// Repeats the login's request, since SendResults may have removed tournaments that the server
// still lists.
CSynchronization::Ending CSynchronization::FetchTournaments()
{
    const GamePortResult result = Perform([this] { return RequestTournamentList(*connection_, prefix_); });
    if (quitting_) return Ending::kQuit;
    if (result != GamePortResult::Ok) return Fail(ErrorText(result));
    return Show(u"Tournaments have been received!", kProgressMs) ? Ending::kDone : Ending::kQuit;
}

// One bad table out of three still leaves the other two to be asked for, but the run then ends as
// kFailed and the user name is not stored.
CSynchronization::Ending CSynchronization::FetchTables()
{
    CTournamentList list;
    list.LoadTournaments(CTournamentList::TournamentsPath());
    bool failed = false;
    for (int32_t i = 0; i < list.Count(); ++i) {
        const TournamentRecord t = *list.At(i);
        if (t.id == 0) continue;
        const GamePortResult result =
            Perform([this, &t] { return RequestTournamentTable(*connection_, prefix_, t); });
        if (quitting_) return Ending::kQuit;
        if (result == GamePortResult::Ok) continue;
        // A table that failed does not stop the others.
        const GamePortResult shown = result == GamePortResult::NoAlias ? GamePortResult::Failed : result;
        if (!Show(ErrorText(shown), kErrorMs)) return Ending::kQuit;
        failed = true;
    }
    if (failed) return Ending::kFailed;
    // Stored before the closing message, so that a quit during it cannot lose it.
    StoreUserAlias(name_);
    return Show(u"Synchronization has been done!", kErrorMs) ? Ending::kDone : Ending::kQuit;
}

// Messages

bool CSynchronization::Show(const CWString& text, uint32_t ms)
{
    // Quit is tested on both sides of the wait: before it, so that no message appears once the
    // program is ending, and after it, because a quit may arrive while the message is up. Callers
    // must stop on false.
    if (Quitting()) return false;
    SetStatus(text);
    screen_.Wait(ms, true, false, false, true);
    return !Quitting();
}

CSynchronization::Ending CSynchronization::Fail(const CWString& text)
{
    return Show(text, kErrorMs) ? Ending::kFailed : Ending::kQuit;
}

CSynchronization::Ending CSynchronization::TimedOut()
{
    return Show(u"ERROR: TimeOUT!", kErrorMs) ? Ending::kTimedOut : Ending::kQuit;
}

CWString CSynchronization::ErrorText(GamePortResult result) const
{
    switch (result) {
    case GamePortResult::LoginFailed: return CWString(u"ERROR: Login FAILED!");
    case GamePortResult::UserLocked: return CWString(u"ERROR: User is LOCKED!");
    case GamePortResult::NoAlias:
        return Text("ERROR: Check Game Alias at " + GamePortHost(GamePortUrl()).ToUtf8() + "!");
    default: return CWString(u"ERROR: Can't send request!");
    }
}

// Requests and the time limit

GamePortResult CSynchronization::Perform(CRequestWorker::Request request)
{
    // With the run already over no worker is started; callers tell the cause from quitting_ and
    // cancelled_, not from the result.
    if (Quitting() || Cancelled()) return GamePortResult::Failed;
    CRequestWorker worker(std::move(request));
    while (!worker.Done()) {
        if (Quitting()) {
            // Closing makes the pending request fail, so the Join below is not left waiting for an
            // answer from the server.
            connection_->Close();
            break;
        }
        // Called for its side effect: at the deadline it closes the connection. The loop then goes
        // on until the worker is done.
        Cancelled();
        // One frame: the message stays drawn and the window keeps being served.
        screen_.Wait(1, false, false, false, true);
    }
    return worker.Join();
}

bool CSynchronization::Cancelled()
{
    // The limit counts as reached on the very tick of the deadline. The flag sticks, so Cancel
    // runs once at most.
    if (!cancelled_ && !platform::TickBefore(platform::TickCount(), deadline_)) Cancel();
    return cancelled_;
}

void CSynchronization::Cancel()
{
    cancelled_ = true;
    // A pending request fails within moments; every later one fails at once.
    if (connection_) connection_->Close();
}

bool CSynchronization::Quitting()
{
    if (!quitting_ && AppLink().QuitRequested()) quitting_ = true;
    return quitting_;
}

// The message box and the end of a run

void CSynchronization::SetStatus(const CWString& text)
{
    // A long message (the alias one names the host) wraps inside the box, its lines centred on
    // the box's middle.
    std::vector<CWString> lines = textmetrics::Wrap(text, screen_.Font(), 0, kStatusWidth);
    // Text beyond the third line is dropped, as there are just three labels to hold it.
    if (lines.size() > kStatusLines) lines.resize(kStatusLines);
    const int lineHeight = screen_.Font() ? screen_.Font()->GetHeight() : 8;
    // Moves the first line up by half a line height for every further line. At height 8, one line
    // sits at 120, two at 116 and 124, three at 112, 120 and 128.
    const int firstY = kStatusY - lineHeight * (static_cast<int>(lines.size()) - 1) / 2;
    // Goes over all the labels, not just those in use, so that lines left from a longer message
    // are blanked.
    for (size_t i = 0; i < kStatusLines; ++i) {
        CLabel* label = i == 0 ? status_ : moreStatus_[i - 1];
        label->SetText(i < lines.size() ? lines[i] : CWString());
        label->SetPosition(160, firstY + lineHeight * static_cast<int>(i));
    }
}

void CSynchronization::AddMessageBox()
{
    // The labels' anchor is the centre of this box: x 20 + 280 / 2 = 160 and y 80 + 80 / 2 = 120.
    // Moving the box means changing kStatusY and the 160 here and in SetStatus as well.
    box_ = new CFilledRect(20, 80, 10000, 280, 80, 0x000000, true, true);
    box_->SetOpacity(255);
    box_->SetBorder(true, kBoxBorder);
    screen_.AddElement(box_);
    for (size_t i = 0; i < kStatusLines; ++i) {
        // The first line keeps the status label's own layer; the others lie just above it.
        auto* label = new CLabel(CWString(), 160, kStatusY, i == 0 ? 10001 : 10002, true, false, 0);
        label->SetFont(screen_.Font());
        label->SetAlignment(1, 1);
        screen_.AddElement(label);
        if (i == 0) status_ = label;
        else moreStatus_[i - 1] = label;
    }
}

// The time-out message has to come first, because it still needs the labels that are removed
// further down.
void CSynchronization::Finish(Ending ending)
{
    // A failure the time-out caused ends as a time-out does: the player keeps the dialog to try
    // again.
    if (ending == Ending::kFailed && cancelled_) ending = TimedOut();

    // The screen just borrows the connection, so its pointer is cleared before the object is
    // destroyed.
    screen_.connection = nullptr;
    connection_.reset();
    screen_.RemoveElement(status_);
    for (CLabel*& more : moreStatus_) {
        screen_.RemoveElement(more);
        more = nullptr;
    }
    screen_.RemoveElement(box_);
    status_ = nullptr;
    box_ = nullptr;
    // A failed run also rebuilds the view, since tournaments may have been stored or removed
    // before the failure. After a time-out or a quit the dialog is left as it is.
    if (ending == Ending::kDone || ending == Ending::kFailed) {
        screen_.CloseDialog();
        screen_.RebuildMainView();
    }
}
