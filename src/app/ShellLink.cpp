/*
 * Hands each call to the running shell when RunningApp answers one; without it, drawing and
 * presenting fall back to CAppLink and quit requests are dropped.
 */
#include "app/ShellLink.h"

#include "app/AppShell.h"

CSurface* CShellLink::BackBuffer()
{
    CAppShell* app = RunningApp();
    return app ? &app->BackBuffer() : CAppLink::BackBuffer();
}

void CShellLink::Present()
{
    if (CAppShell* app = RunningApp()) app->PresentFromWait();
    else CAppLink::Present();
}

void CShellLink::RequestQuit()
{
    if (CAppShell* app = RunningApp()) app->RequestQuit();
}

bool CShellLink::QuitRequested()
{
    CAppShell* app = RunningApp();
    return app && app->QuitRequested();
}
