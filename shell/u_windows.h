#pragma once
// The program's windows: each exists once, from start-up to the end of the program, and
// the windows reach one another through this table.
class TfMain;
class TfPC2PS;
class TfPS2PC;
class TAboutBox;
class TfStatus;
class TfConfig;
class TfJobQueue;
class TfWait;
class TQueueKeeper;
class TfLog;

extern TfMain *fMain;
extern TfPC2PS *fPC2PS;
extern TfPS2PC *fPS2PC;
extern TAboutBox *AboutBox;
extern TfStatus *fStatus;
extern TfConfig *fConfig;
extern TfJobQueue *fJobQueue;
extern TfWait *fWait;
// Keeps the status window's pending list in garvo_gui.queue.
extern TQueueKeeper *QueueKeeper;
extern TfLog *fLog;

// Sets up the application before any window exists: its title, which the task bar and
// the message boxes show, and that only closing the main window ends the program. The
// title is the application's name, not a display name, so that no window caption gets
// it appended: each window shows exactly its own caption.
void SetUpApplication();
// Creates every window once, the main window first (the others read its language file
// when they apply their texts), and wires the status window to the main window, its
// tray icon and the wait window, and the tool's log to its window and its file beside
// the settings file. Windows that exist already are kept.
void CreateWindows();
// The main window alone, for a start that shows it before the others are made.
void CreateMainWindow();
// Destroys them in the reverse order and empties the table.
void DestroyWindows();
