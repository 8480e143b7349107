#pragma once
// The program's run: database or exit code 1, login or exit code 0, the splash while
// the long-lived windows are made, the message loop, and the ordered shutdown.

#include "core/TVeritabani.h"

#include <cstdint>

class TFormAyrintiliGecisRaporu;
class TFormDBMonitoring;
class TFormMain;
class TFormDeviceSendProcess;

class TProgram
{
public:
    TProgram() = delete;

    // The bar of the start-up splash: one step per long-lived window and the steps the
    // persons page makes while it first loads.
    static constexpr int SplashSteps = 26;
    // How long the shutdown waits for device workers to end (a stopped panel exchange
    // ends at once; a connection attempt may take its full time-out).
    static constexpr int64_t Worker_Shutdown_Wait = 6000;

    // The start-up settings of the modules: the database settings dialog of the start,
    // the event texts of the record deletion, tooltip timings.
    static void Init_Modules();
    // Everything before the message loop. -1 when the station is up (the main window
    // made and shown), otherwise the exit code. Info replaces the settings file's
    // database settings (tests).
    static int Start(const TVeritabani::TDBInfo* Info = nullptr);
    // Frees the windows, then the model container.
    static void Shutdown();
    static TFormMain* FormMain();
    static TFormDeviceSendProcess* Sync_Panel();
    // The live monitor page joins the main window: the page kind, the main window's links
    // to it, its links to the main window and the busy question of the database commands;
    // with a synchronisation panel, the links between the two.
    static void Connect_Monitor_Page(TFormMain* Main, TFormDBMonitoring* Page, TFormDeviceSendProcess* Panel = nullptr);
    // The reports page joins the main window: the page kind, the main window's links to
    // it (report menu, change flags) and its links to the main window.
    static void Connect_Reports_Page(TFormMain* Main, TFormAyrintiliGecisRaporu* Page);
    // The whole program on an application object that exists.
    static int Run();
};
