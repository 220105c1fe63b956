#pragma once
// CTournamentScreen (id 9): the tournaments stored on the device, eight rows at a time. A row
// tap makes its tournament the current one (stored at once); Menu, Hof and Play lead to the main
// menu, the score table and a game in the current tournament; Synchronize... opens the login
// dialog, whose own Synchronize... runs the exchange with the server (CSynchronization).
//
// The main view is rebuilt from the store after every scroll, selection and synchronisation, so
// it always shows what is stored; only Create resets the scroll position. The element vectors
// note what the element list holds (borrowed), so the view and the dialog can be taken off
// again exactly. The font belongs to the resource cache. Screen-code thread only.
#include <cstdint>

#include "core/PtrVector.h"
#include "core/WString.h"
#include "scene/Screen.h"
#include "scene/ScreenIds.h"

class CBitmapFont;
class CHttpConnection;
class CLabel;
class CTextBox;

class CTournamentScreen : public CScreen {
public:
    static constexpr int32_t kId = screenid::kTournaments;
    static constexpr int32_t kMenuCommand = 301;  // also the dialog's Cancel
    static constexpr int32_t kHofCommand = 302;
    static constexpr int32_t kPlayCommand = 303;
    static constexpr int32_t kUpCommand = 304;
    static constexpr int32_t kDownCommand = 305;
    static constexpr int32_t kSynchronizeCommand = 306;
    static constexpr int32_t kFirstRowCommand = 307;
    static constexpr int32_t kLastRowCommand = 315;
    static constexpr int32_t kShownRows = 8;
    static constexpr int32_t kKeyCommandBase = 1000;

    CTournamentScreen();
    ~CTournamentScreen() override;

    void Create() override;
    void Destroy() override {}
    void Enter() override;
    void Leave() override;
    void Update() override {}
    void OnTap(CVisual* element, int x, int y) override;

    // What the synchronisation uses of the screen.
    void RebuildMainView();
    void CloseDialog();
    CBitmapFont* Font() const { return font; }

    PtrVector<CVisual*> viewElements;
    PtrVector<CVisual*> dialogElements;
    int32_t firstVisible = 0;
    bool dialogOpen = false;
    CTextBox* nameBox = nullptr;
    CTextBox* passwordBox = nullptr;
    // The connection of a running synchronisation; null otherwise. Borrowed from the run.
    CHttpConnection* connection = nullptr;
    CBitmapFont* font = nullptr;

private:
    void BuildMainView();
    void RemoveMainView();
    void AddFixedElements(const CWString& info);
    void AddRows();
    void Select(int32_t index);
    // Play in the current tournament; one that has ended is refused with a message.
    void Play();
    // A message over the screen for `ms` or until a tap.
    void ShowMessage(const CWString& text, uint32_t ms);
    void OpenDialog();
    void AddDialogElements();
    // A label in the screen's font, noted in `into`.
    CLabel* AddText(PtrVector<CVisual*>& into, const CWString& text, int x, int y, int z, int spacing);
};
