#pragma once
// The signals that end a program (SIGHUP, SIGINT, SIGQUIT, SIGTERM and
// SIGABRT): one handler for all of them, installed once for the process's
// life. It first runs the restore actions, which put back what the program
// changed outside itself (the terminal's modes, the text screen shown in
// the terminal), then either leaves the ending to the program (SIGINT and
// SIGTERM while the interrupt hook takes them) or ends the process as the
// signal does. The same actions run at exit.
namespace zelca::platform::signals {

// Async-signal-safe, and harmless when there is nothing to put back.
using RestoreAction = void (*)();

// The restore actions, in the order they run: the raw mode a key read holds
// is undone first, since it was entered on top of the modes the text
// screen set; then the text screen gives the terminal its main screen and
// its own modes back.
enum class Restore { KeyRead, TextScreen, Count };

// Sets the action of a step and installs the handlers if they are not yet.
void set_restore_action(Restore step, RestoreAction action);

// Called by the handler for SIGINT and SIGTERM after the restore actions;
// true: the program will end by itself (the runtime's interrupt flag is
// set), so the signal does not end the process. Async-signal-safe.
using InterruptHook = bool (*)();
void set_interrupt_hook(InterruptHook hook);

// Installs the handlers (once). A signal ignored when the program started
// (nohup, a background job) stays ignored.
void install();

// Runs the restore actions now (as the handler does).
void run_restore_actions();

}  // namespace zelca::platform::signals
