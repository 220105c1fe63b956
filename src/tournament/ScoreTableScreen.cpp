#include "tournament/ScoreTableScreen.h"

#include <algorithm>
#include <string>

#include "scene/ResourceCache.h"
#include "scene/ScreenRegistry.h"
#include "sound/SoundService.h"
#include "sound/SoundState.h"
#include "tournament/DateText.h"
#include "tournament/ScoreTable.h"
#include "tournament/TournamentList.h"
#include "tournament/TournamentState.h"
#include "ui/FilledRect.h"
#include "ui/ImageVisual.h"
#include "ui/Label.h"
#include "ui/NumberImage.h"
#include "ui/TextImage.h"
#include "ui/TextMetrics.h"

bool openedFromTournaments = false;

namespace {
constexpr int kTextLayer = 100;
constexpr int kBarLayer = 99;
constexpr int kFirstRowY = 115;
constexpr int kRowStep = 18;
constexpr int kOwnLineY = 228;

constexpr Colour kBarColour = 0x00D3FF;
constexpr Colour kBarBorder = 0x01AAF9;
constexpr Colour kHighlightColour = 0x0FA300;
constexpr Colour kClearColour = 0x011EFA;
constexpr Colour kClearBorder = 0x50BEFA;

// Column anchors of a record's line.
constexpr int kRankX = 22;
constexpr int kNameX = 32;
constexpr int kScoreX = 220;
constexpr int kDateX = 225;
constexpr int kTitleX = 10;
constexpr int kTitleRight = 313;  // inside the title bar's border
// Room kept free between a name and the score on its right.
constexpr int kNameGap = 4;

CFilledRect* Panel(int x, int y, int z, int width, int height, Colour fill, uint32_t opacity,
                   Colour border)
{
    auto* rect = new CFilledRect(x, y, z, width, height, fill, true, true);
    rect->SetOpacity(opacity);
    rect->SetBorder(true, border);
    return rect;
}

CFilledRect* TapArea(int x, int y, int z, int width, int height, int32_t command)
{
    auto* area = new CFilledRect(x, y, z, width, height, 0, true, true);
    area->command = command;
    return area;
}

}  // namespace

// Lifecycle

void CScoreTableScreen::Create()
{
    font_ = LoadFont(123, u"GIF");
    largeFont_ = LoadFont(132, u"GIF");
}

void CScoreTableScreen::Enter()
{
    // Music that already plays carries on: the player ignores a second start.
    if (soundOn && musicOn) PlayMusic(menuMusic, true);
    Build();
}

void CScoreTableScreen::Leave()
{
    openedFromTournaments = false;
    RemoveBuilt();
}

void CScoreTableScreen::OnTap(CVisual* element, int /*x*/, int /*y*/)
{
    switch (element->command) {
    case kMenuCommand:
        PlayClick();
        ScreenRegistry::SwitchTo(screenid::kMainMenu);
        break;
    case kStartCommand:
        PlayClick();
        // Entering this screen may have started the menu music without setting musicPlaying;
        // left playing, it would hold the one player and keep the game's own music out.
        StopMusic();
        musicPlaying = false;
        ScreenRegistry::SwitchTo(screenid::kGame);
        break;
    case kClearCommand:
        PlayClick();
        if (currentTournamentId == 0) ClearLocalTable();
        break;
    case kBackCommand:
        PlayClick();
        ScreenRegistry::SwitchTo(screenid::kTournaments);
        break;
    default:
        break;
    }
}

// Building

void CScoreTableScreen::Build()
{
    CTournamentList list;
    const TournamentRecord tournament = *list.OpenCurrentTournament();
    CScoreTable table;
    table.LoadScores(tournament);

    AddFixedElements();
    if (openedFromTournaments) AddBackButton();
    if (currentTournamentId == 0) AddClearButton();

    highlightedRow_ = -1;
    const int shown = std::min(table.Count(), kShownRows);
    for (int i = 0; i < shown; ++i) {
        const ScoreRecord& record = *table.GetScore(i);
        const int y = kFirstRowY + kRowStep * i;
        AddRow(tournament, record, i + 1, y);
        if (highlightedRow_ < 0 && record.playerName == tournament.player) {
            Keep(Panel(5, y, kBarLayer, 310, 17, kHighlightColour, 190, kHighlightColour));
            highlightedRow_ = i;
        }
    }

    AddTitle(tournament);
    AddBar(97);

    // The last local result when it made the first five, else the player's best shown row, else
    // the player's record wherever it ranks.
    int32_t own = -1;
    if (lastRecordedRank >= 0 && lastRecordedRank < kShownRows && table.GetScore(lastRecordedRank))
        own = lastRecordedRank;
    if (own < 0) own = highlightedRow_;
    if (own < 0) own = table.OwnIndex();
    if (own >= 0) AddOwnLine(tournament, *table.GetScore(own), own);
    AddBar(218);
}

void CScoreTableScreen::AddFixedElements()
{
    KeepAdded(AddImageFromResource(145, u"JPEG", 0, 0, 0, 0, 0, -1, -1, false));
    KeepAdded(AddImageFromResource(119, u"JPEG", 92, 54, 2, 0, 0, -1, -1, false));
    Keep(TapArea(5, 36, 2, 46, 23, kMenuCommand));
    Keep(TapArea(261, 36, 2, 49, 23, kStartCommand));
}

void CScoreTableScreen::AddBackButton()
{
    KeepAdded(AddImageFromResource(126, u"GIF", 4, 58, 10, 0, 0, -1, -1, false));
    Keep(TapArea(4, 58, 11, 50, 15, kBackCommand));
    auto* label = new CLabel(CWString(u"Back"), 22, 59, 10, true, false, -1);
    label->SetFont(font_);
    Keep(label);
}

void CScoreTableScreen::AddClearButton()
{
    CFilledRect* button = Panel(275, 97, 101, 40, 17, kClearColour, 100, kClearBorder);
    button->command = kClearCommand;
    Keep(button);
    auto* label = new CLabel(CWString(u"Clear"), 282, 99, 102, true, false, -1);
    label->SetFont(font_);
    Keep(label);
}

void CScoreTableScreen::AddTitle(const TournamentRecord& t)
{
    CWString title;
    if (t.id == 0) {
        title = textmetrics::Fit(CWString(u"Tournament: Local till ..."), font_, -1, kTitleRight - kTitleX);
    } else {
        // A long title gives way; the end date stays whole.
        const CWString head = CWString::FromUtf8("Tournament: " + std::to_string(t.id) + "  ");
        const CWString tail = CWString::Concat(CWString(u"  till  "), EndDateText(t.endDate));
        title = textmetrics::FitMiddle(head, t.title, tail, font_, -1, kTitleRight - kTitleX);
    }
    auto* text = new CTextImage(title, font_, kTitleX, 107, kTextLayer, true, false, false, -1);
    text->SetAlignment(0, 1);
    SetColorKeyFromPixel(text, 0, 0);
    Keep(text);
}

void CScoreTableScreen::AddBar(int y)
{
    Keep(Panel(5, y, kBarLayer, 310, 17, kBarColour, 100, kBarBorder));
}

void CScoreTableScreen::AddRow(const TournamentRecord& t, const ScoreRecord& record, int rank, int y)
{
    auto* rankText = new CNumberImage(rank, font_, kRankX, 0, kTextLayer, true, false, false, -1);
    AddRecordColumns(t, record, rankText, record.playerName, y + 10);
}

void CScoreTableScreen::AddOwnLine(const TournamentRecord& t, const ScoreRecord& record, int32_t index)
{
    // A row above shows the rank already; below the first five only this line can.
    CTextImage* mark = index < kShownRows
                           ? new CTextImage(CWString(u".."), font_, kRankX, 0, kTextLayer, true, false, false, -1)
                           : new CNumberImage(index + 1, font_, kRankX, 0, kTextLayer, true, false, false, -1);
    AddRecordColumns(t, record, mark, CWString(u"Your  Score  :"), kOwnLineY);
}

// Places one line of a record centred on `centreY`: rank column (made by the caller), name,
// score and date, each keyed on its top-left pixel so only the letters show.
void CScoreTableScreen::AddRecordColumns(const TournamentRecord& t, const ScoreRecord& record,
                                         CVisual* rankColumn, const CWString& name, int centreY)
{
    auto place = [&](CTextImage* text, int x, int hAlign) {
        text->SetPosition(x, centreY);
        text->SetAlignment(hAlign, 1);
        SetColorKeyFromPixel(text, 0, 0);
        Keep(text);
        return text;
    };
    place(static_cast<CTextImage*>(rankColumn), kRankX, 2);
    // Scores are shown as the number elements hold them (32-bit signed).
    CTextImage* scoreText = place(new CNumberImage(static_cast<int>(record.score), font_, kScoreX, 0,
                                                   kTextLayer, true, false, false, -1),
                                  kScoreX, 2);
    // A long name is cut short rather than run into its score.
    const CWString shownName = textmetrics::Fit(name, font_, -1, scoreText->x - kNameGap - kNameX);
    place(new CTextImage(shownName, font_, kNameX, 0, kTextLayer, true, false, false, -1), kNameX, 0);
    place(new CTextImage(ScoreDateText(t, record), font_, kDateX, 0, kTextLayer, true, false, false, -1),
          kDateX, 0);
}

void CScoreTableScreen::Keep(CVisual* element)
{
    AddElement(element);
    KeepAdded(element);
}

void CScoreTableScreen::KeepAdded(CVisual* element) { built_.Append(element); }

void CScoreTableScreen::RemoveBuilt()
{
    while (built_.Count() > 0) {
        CVisual* element = built_.At(0);
        built_.RemoveFirst();
        RemoveElement(element);
    }
    highlightedRow_ = -1;
}

// Clear

void CScoreTableScreen::ClearLocalTable()
{
    {
        CTournamentList list;
        CScoreTable table;
        table.LoadScores(*list.OpenCurrentTournament());
        table.ClearScores();
    }
    lastRecordedRank = -1;
    RemoveBuilt();
    Wait(10, true, false, false, true);
    Build();
}
