#pragma once
// The input queue: host events on their way to the mouse driver and the key
// queue, and the pacing that lets a polling program see each of them.
//
// Events are applied from the head, in order. A button change waits at the
// head, holding everything behind it, until the pointer's last move has been
// seen (two queries with the pointer there, the one that applied the move
// counting as the first, or 50 ms), 10 ms have passed since the previous
// change, and the state since that change has been reported by two
// function-3 queries (or 50 ms have passed). While a button is held each
// motion waits in the same way, unless more than 32 are queued.
//
// A program that polls the buttons in two places (a drawing cut short by a
// click, and then the loop around it that the click is meant to stop) renews
// the reports between them: a change applied since the last renewal then
// waits for two more reports (or 50 ms from the renewal) before the next
// change is applied, so the second place sees the state the first one saw.
#include <cstdint>
#include <deque>
#include <vector>

#include "platform/backend.h"

namespace zelca::platform::input {

// Empties both queues and forgets all pacing (a new session).
void reset();

// Host events waiting to reach the driver, oldest first.
const std::deque<HostEvent>& events();
// PC key codes waiting for getch (an extended key is two codes, 0 and scan).
std::deque<int>& keys();

// Appends the events of a pump or wait, in order, and clears `from`.
void take(std::vector<HostEvent>& from);

// What one apply() did.
struct Applied {
  bool any = false;   // at least one event left the queue
  bool quit = false;  // a Quit event was among them
};
// Applies what is due at `now_us`, `queries` being the driver and keyboard
// queries made so far.
Applied apply(uint64_t now_us, uint64_t queries);

// Drops every queued motion (the driver has set the pointer).
void drop_motion();

// The driver reported the button state (function 3).
void note_state_report();

// Button changes applied since the session began.
uint64_t button_changes();

// Whether a button change (applied or passed over when it comes to the
// head) waits in the queue.
bool button_change_queued();

// The program is about to look at the buttons afresh: the state a change
// applied since the last renewal set is to be reported again (see above).
void renew_state_reports(uint64_t now_us);

}  // namespace zelca::platform::input
