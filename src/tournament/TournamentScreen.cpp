/*
 * Shows the stored tournaments as a scrolling list and leads from it to a game, the score table,
 * the main menu or a synchronisation. Taps arrive in OnTap, which offers them to the on-screen
 * keyboard first while the login dialog is open and then switches on the element's command.
 * Scrolling and selecting end in RebuildMainView, which loads the list again, so record pointers
 * are used only inside the function that loaded them. The dialog lies over the main view and has
 * its own element vector, plus a keyboard that looks after the two text fields.
 */
#include "tournament/TournamentScreen.h"

#include <algorithm>
#include <string>

#include "platform/sys/LocalTime.h"
#include "scene/ResourceCache.h"
#include "scene/ScreenRegistry.h"
#include "sound/SoundService.h"
#include "sound/SoundState.h"
#include "tournament/DateText.h"
#include "tournament/ScoreTable.h"
#include "tournament/ScoreTableScreen.h"
#include "tournament/Synchronization.h"
#include "tournament/TournamentList.h"
#include "tournament/TournamentState.h"
#include "ui/FilledRect.h"
#include "ui/ImageVisual.h"
#include "ui/Keyboard.h"
#include "ui/Label.h"
#include "ui/TextBox.h"
#include "ui/TextMetrics.h"

namespace {
constexpr int kFontId = 123;
constexpr int kKeyFontId = 127;
constexpr int kArrowsId = 128;
constexpr int kFirstRowY = 30;
constexpr int kRowStep = 19;
constexpr int kMaxFieldLength = 32;

constexpr Colour kBlack = 0x000000;
constexpr Colour kWhite = 0xFFFFFF;
constexpr Colour kBarColour = 0x00D3FF;
constexpr Colour kCurrentRow = 0x0FA300;
constexpr Colour kOtherRow = 0x646464;
constexpr Colour kKeyColour = 0xC8C8C8;
constexpr Colour kCancelColour = 0x011EC8;
constexpr Colour kDialogBorder = 0x50BEFA;

// The panel is visible and enabled, so it can be hit even with command 0, which OnTap ignores. The
// opacity is set here because a new CFilledRect starts at 0; the tap areas over the arrows pass 0
// on purpose.
CFilledRect* Panel(int x, int y, int z, int width, int height, Colour fill, uint32_t opacity,
                   bool border, Colour borderColour, int32_t command = 0)
{
    auto* rect = new CFilledRect(x, y, z, width, height, fill, true, true);
    rect->SetOpacity(opacity);
    if (border) rect->SetBorder(true, borderColour);
    rect->command = command;
    return rect;
}

constexpr Colour kEndedRow = 0x282828;
constexpr Colour kEndedCurrentRow = 0x064A00;
constexpr Colour kPendingMark = 0x00D3FF;
constexpr int kTextRight = 313;  // inside the bars' border
constexpr int kMarkSize = 7;
// 313 - 7 - 1 = 305, so the mark covers x 305 to 311.
constexpr int kMarkX = kTextRight - kMarkSize - 1;
constexpr uint32_t kEndedMessageMs = 2000;

CWString TillText(uint32_t endDate) { return CWString::Concat(CWString(u"  till  "), EndDateText(endDate)); }

// A long title gives way; the id and the end date stay whole.
CWString InfoText(const TournamentRecord& t, const CBitmapFont* font)
{
    return textmetrics::FitMiddle(CWString::FromUtf8(std::to_string(t.id) + "  "), t.title, TillText(t.endDate),
                                  font, -1, kTextRight - 8);
}

// The number is the position in the list counted from 0: the local tournament at index 0 begins
// "0. Local", id 12 at index 3 begins "3. 12".
CWString RowText(int32_t index, const TournamentRecord& t, const CBitmapFont* font, int maxWidth)
{
    const std::string which = t.id == 0 ? "Local" : std::to_string(t.id);
    return textmetrics::FitMiddle(CWString::FromUtf8(std::to_string(index) + ". " + which + "  "), t.title,
                                  TillText(t.endDate), font, -1, maxWidth);
}

// An end date of 0 never ends. The end moment itself already counts as ended: with endDate 1000
// the answer is false at 999 and true at 1000.
bool Ended(const TournamentRecord& t) { return t.endDate != 0 && !(platform::LocalNow() < t.endDate); }

// Whether the tournament holds a result played here that no synchronisation has sent yet.
bool HoldsUnsentResult(const TournamentRecord& t)
{
    // The local tournament never gets a mark, so its scores are not loaded. For other rows a whole
    // score table is read at each rebuild.
    if (t.id == 0) return false;
    CScoreTable table;
    table.LoadScores(t);
    return table.HoldsUnsentResult();
}
}  // namespace

// Esc is Menu, or the login dialog's Cancel (the same command, on top) while it is open.
CTournamentScreen::CTournamentScreen() : CScreen(kId) { escapeCommands = {kMenuCommand}; }

// This body runs before the CScreen part is destroyed, so DestroyKeyboard can still call
// RemoveElement on this screen. A keyboard built on another screen is left alone.
CTournamentScreen::~CTournamentScreen()
{
    // A run that ends with the dialog open: the keyboard goes before the element list releases
    // its keys.
    if (CKeyboard* keyboard = CKeyboard::Current(); keyboard && keyboard->screen == this)
        CKeyboard::DestroyKeyboard();
}

// Lifecycle

void CTournamentScreen::Create()
{
    firstVisible = 0;
    // Must be there before Enter, as BuildMainView fits and draws its texts with it.
    font = LoadFont(kFontId, u"GIF");
}

void CTournamentScreen::Enter()
{
    connection = nullptr;
    dialogOpen = false;
    BuildMainView();
}

void CTournamentScreen::Leave()
{
    RemoveMainView();
    // Only after the view is gone: the two arrow pictures borrow this surface.
    ReleaseSurface(kArrowsId);
}

// Taps

void CTournamentScreen::OnTap(CVisual* element, int /*x*/, int /*y*/)
{
    // Key commands start at 1000, so once the keyboard has handled a key the range test below
    // drops it. The dialog's own buttons, 301 and 306, lie below that base and the keyboard
    // ignores them.
    if (dialogOpen)
        if (CKeyboard* keyboard = CKeyboard::Current()) keyboard->HandleCommand(element);
    // Copied now, because a rebuild or CloseDialog takes the tapped element off the screen.
    const int32_t command = element->command;
    if (command < kMenuCommand || command > kLastRowCommand) return;
    PlayClick();
    switch (command) {
    case kMenuCommand:
        if (dialogOpen) CloseDialog();
        else ScreenRegistry::SwitchTo(screenid::kMainMenu);
        break;
    case kHofCommand:
        openedFromTournaments = true;
        ScreenRegistry::SwitchTo(screenid::kScoreTable);
        break;
    case kPlayCommand: Play(); break;
    case kUpCommand: {
        // Up moves towards later entries and needs the stored count as its limit: with 10
        // tournaments firstVisible stops at 2, which shows indices 2 to 9.
        CTournamentList list;
        list.LoadTournaments(CTournamentList::TournamentsPath());
        if (firstVisible + kShownRows < list.Count()) {
            ++firstVisible;
            RebuildMainView();
        }
        break;
    }
    case kDownCommand:
        if (firstVisible > 0) {
            --firstVisible;
            RebuildMainView();
        }
        break;
    case kSynchronizeCommand:
        if (dialogOpen) CSynchronization(*this).Run();
        else OpenDialog();
        break;
    default:
        // Row r carries command 307 + r, so with firstVisible 2 a tap on command 310 selects index
        // 5.
        Select(firstVisible + (command - kFirstRowCommand));
        break;
    }
}

void CTournamentScreen::Play()
{
    bool ended = false;
    {
        // The list lives only in this block; just the answer is kept while the message waits or
        // the screen changes. With its end date of 0 the local tournament is not refused.
        CTournamentList list;
        ended = Ended(*list.OpenCurrentTournament());
    }
    // The server would throw the result away, and the tournament with it.
    if (ended) {
        ShowMessage(CWString(u"This tournament has ended!"), kEndedMessageMs);
        return;
    }
    if (soundOn) StopMusic();
    ScreenRegistry::SwitchTo(screenid::kGame);
}

void CTournamentScreen::ShowMessage(const CWString& text, uint32_t ms)
{
    // Neither vector notes these two elements, so they have to be removed here after the wait. The
    // label sits at the middle of the box: 20 + 280 / 2 = 160 and 80 + 80 / 2 = 120.
    CFilledRect* box = Panel(20, 80, 10000, 280, 80, kBlack, 255, true, kDialogBorder);
    AddElement(box);
    CLabel* label = new CLabel(text, 160, 120, 10001, true, false, 0);
    label->SetFont(font);
    label->SetAlignment(1, 1);
    AddElement(label);
    Wait(ms, true, false, false, true);
    RemoveElement(label);
    RemoveElement(box);
}

void CTournamentScreen::Select(int32_t index)
{
    // Stays 0, the local tournament, when the index no longer lies in the stored list.
    uint32_t chosen = 0;
    {
        CTournamentList list;
        list.LoadTournaments(CTournamentList::TournamentsPath());
        if (index >= 0 && index < list.Count()) chosen = list.At(index)->id;
    }
    // Set before the rebuild, because the info bar and the row colours depend on it.
    // StoreCurrentTournamentId sets it again and writes it.
    currentTournamentId = chosen;
    RebuildMainView();
    StoreCurrentTournamentId(chosen);
}

// Main view

void CTournamentScreen::RebuildMainView()
{
    RemoveMainView();
    BuildMainView();
}

void CTournamentScreen::BuildMainView()
{
    // Has to come before AddRows: OpenCurrentTournament may set currentTournamentId back to 0 and
    // create the local tournament, and the rows must then list and highlight it.
    CWString info;
    {
        CTournamentList current;
        info = InfoText(*current.OpenCurrentTournament(), font);
    }
    AddFixedElements(info);
    AddRows();
}

void CTournamentScreen::AddFixedElements(const CWString& info)
{
    // An element that is added without being noted would stay on the screen after RemoveMainView,
    // and the next build would put a second one on top.
    auto keep = [this](CVisual* element) {
        AddElement(element);
        viewElements.Append(element);
    };
    keep(Panel(0, 0, 0, 320, 240, kBlack, 255, true, kWhite));
    keep(Panel(5, 7, 1, 310, 17, kBarColour, 100, true, kBarColour));
    AddText(viewElements, CWString(u"Tournaments:"), 7, 9, 2, -1);

    viewElements.Append(AddImageFromResource(kArrowsId, u"GIF", 280, 10, 3, 0, 0, 11, 11, false));
    // The arrow picture is not enabled; this invisible panel, one z above it, takes the tap.
    keep(Panel(280, 10, 4, 11, 11, kBlack, 0, false, 0, kUpCommand));
    viewElements.Append(AddImageFromResource(kArrowsId, u"GIF", 300, 10, 3, 11, 0, 11, 11, false));
    keep(Panel(300, 10, 4, 11, 11, kBlack, 0, false, 0, kDownCommand));

    keep(Panel(5, 186, 1, 310, 17, kBarColour, 100, true, kBarColour));
    AddText(viewElements, info, 8, 188, 2, -1);

    struct Button {
        int x, width;
        int32_t command;
        int captionX;
        const char16_t* caption;
    };
    for (const Button& b : {Button{274, 40, kPlayCommand, 284, u"Play"}, Button{230, 40, kHofCommand, 240, u"Hof"},
                            Button{5, 40, kMenuCommand, 10, u"Menu"},
                            Button{65, 80, kSynchronizeCommand, 70, u"Synchronize..."}}) {
        keep(Panel(b.x, 211, 1, b.width, 20, kWhite, 150, true, kWhite, b.command));
        AddText(viewElements, CWString(b.caption), b.captionX, 223, 2, -1)->SetAlignment(0, 1);
    }
}

void CTournamentScreen::AddRows()
{
    CTournamentList list;
    list.LoadTournaments(CTournamentList::TournamentsPath());
    // Zero or negative when the list has shrunk below the scroll position, for example 1 - 2 = -1;
    // the loop then adds no rows.
    const int32_t shown = std::min(list.Count() - firstVisible, kShownRows);
    for (int32_t r = 0; r < shown; ++r) {
        const TournamentRecord& t = *list.At(firstVisible + r);
        // The last of eight rows starts at 30 + 19 * 7 = 163 and ends at 180, clear of the info
        // bar at 186.
        const int y = kFirstRowY + kRowStep * r;
        const bool current = t.id == currentTournamentId;
        const Colour colour = Ended(t) ? (current ? kEndedCurrentRow : kEndedRow) : (current ? kCurrentRow : kOtherRow);
        CFilledRect* row = Panel(5, y, 99, 310, 17, colour, 190, true, colour, kFirstRowCommand + r);
        AddElement(row);
        viewElements.Append(row);
        const bool pending = HoldsUnsentResult(t);
        if (pending) {
            // Not enabled: a tap on it still selects the row.
            CFilledRect* mark = Panel(kMarkX, y + 5, 100, kMarkSize, kMarkSize, kPendingMark, 255, true, kBlack);
            mark->enabled = false;
            AddElement(mark);
            viewElements.Append(mark);
        }
        // Text starts at x 7, which leaves it 306 pixels, or 305 - 2 - 7 = 296 beside a mark.
        const int textRight = pending ? kMarkX - 2 : kTextRight;
        AddText(viewElements, RowText(firstVisible + r, t, font, textRight - 7), 7, y + 2, 100, -1);
    }
}

void CTournamentScreen::RemoveMainView()
{
    while (viewElements.Count() > 0) {
        // The note goes before the element, so the vector never holds one that has been removed.
        CVisual* element = viewElements.At(viewElements.Count() - 1);
        viewElements.RemoveAt(viewElements.Count() - 1);
        RemoveElement(element);
    }
}

CLabel* CTournamentScreen::AddText(PtrVector<CVisual*>& into, const CWString& text, int x, int y,
                                   int z, int spacing)
{
    // Labels are not enabled, so a tap on a caption or a row's text goes to the panel beneath.
    auto* label = new CLabel(text, x, y, z, true, false, spacing);
    label->SetFont(font);
    AddElement(label);
    into.Append(label);
    return label;
}

// Login dialog

void CTournamentScreen::OpenDialog()
{
    dialogOpen = true;
    AddDialogElements();
}

void CTournamentScreen::AddDialogElements()
{
    // Hides the main view, whose elements lie at z 0 to 100. Its command is 0, so a tap beside the
    // dialog's controls does nothing.
    CFilledRect* cover = Panel(0, 0, 1000, 320, 240, kBlack, 255, false, 0);
    AddElement(cover);
    dialogElements.Append(cover);
    AddText(dialogElements, CWString(u"LOGIN"), 160, 9, 1002, 3)->SetAlignment(1, 0);
    AddText(dialogElements, CWString(u"User name :"), 7, 53, 1002, -1);
    AddText(dialogElements, CWString(u"User password :"), 7, 90, 1002, -1);

    // CreateKeyboard builds on the current screen, so the dialog may only be opened while this
    // screen is the current one.
    CKeyboard* keyboard =
        CKeyboard::CreateKeyboard(kKeyFontId, kKeyColour, kKeyColour, 120, kKeyCommandBase, 97, 125, 1003);
    keyboard->clickSound = clickEffect;
    nameBox = keyboard->AddTextBox(kFontId, 90, 49, 1003, 225, 21, StoredUserAlias(), kMaxFieldLength, 0);
    nameBox->SetBorder(true, kKeyColour);
    // Without a focused field the keyboard ignores its keys, so typing could not start before a
    // tap on a field.
    SetInputFocus(nameBox);
    passwordBox = keyboard->AddTextBox(kFontId, 90, 86, 1003, 225, 21, CWString(), kMaxFieldLength, 0);
    passwordBox->SetBorder(true, kKeyColour);
    passwordBox->password = true;

    CFilledRect* cancel = Panel(7, 215, 1001, 60, 17, kCancelColour, 100, true, kDialogBorder, kMenuCommand);
    AddElement(cancel);
    dialogElements.Append(cancel);
    AddText(dialogElements, CWString(u"Cancel"), 37, 217, 1002, -1)->SetAlignment(1, 0);
    CFilledRect* sync =
        Panel(75, 215, 1001, 100, 17, kCurrentRow, 100, true, kDialogBorder, kSynchronizeCommand);
    AddElement(sync);
    dialogElements.Append(sync);
    AddText(dialogElements, CWString(u"Synchronize..."), 125, 217, 1002, -1)->SetAlignment(1, 0);
    // Enter on a real keyboard starts the run, as the dialog's button does.
    keyboard->SetEnterElement(sync);
}

// The keyboard goes first because it still refers to the Synchronize... panel as its enter
// element. It removes both text boxes, so the two pointers are cleared with it.
void CTournamentScreen::CloseDialog()
{
    dialogOpen = false;
    // The keyboard takes both fields with its keys.
    CKeyboard::DestroyKeyboard();
    nameBox = passwordBox = nullptr;
    while (dialogElements.Count() > 0) {
        CVisual* element = dialogElements.At(dialogElements.Count() - 1);
        dialogElements.RemoveAt(dialogElements.Count() - 1);
        RemoveElement(element);
    }
}
