#include "input_queue.h"

#include <algorithm>

#include "mouse_driver.h"

namespace zelca::platform::input {

namespace {

// Queries that must see the pointer where a motion put it before a button
// change queued behind the motion is applied, and the longest wait for them.
constexpr uint64_t kMotionReports = 2;
constexpr uint64_t kMotionWaitUs = 50'000;
// While a button is held (a drag) the motions queued behind each other wait
// the same way, so that a polling loop sees every position the host
// reported; with more than this many queued they are taken at once, so the
// pointer never lags far behind the hand.
constexpr size_t kDragBacklog = 32;
// Between two applied button changes, and the state reports wanted after
// one (or the longest wait for them).
constexpr uint64_t kMinChangeGapUs = 10'000;
constexpr uint64_t kReportWaitUs = 50'000;
constexpr uint32_t kReportsWanted = 2;

struct InputState {
  std::deque<HostEvent> events;
  std::deque<int> keys;

  uint64_t button_changes = 0;
  // The last applied button change: when, and how many function-3 queries
  // have reported the state since.
  bool changed_once = false;
  uint64_t last_change_us = 0;
  uint32_t reports_since_change = 0;
  // When the wait for those reports began (the change, or a renewal), and
  // the count of changes at the last renewal.
  uint64_t reports_from_us = 0;
  uint64_t changes_at_renewal = 0;

  // The last motion that moved the pointer (or the last press): the query
  // during which it was applied and when.
  bool motion_unseen = false;
  uint64_t motion_query = 0;
  uint64_t motion_us = 0;
};

InputState g_in;

// Whether the position of the last motion has been seen by enough of the
// program's queries (the query during which the motion was applied counts
// as the first), or has waited long enough for them.
bool motion_seen(uint64_t now, uint64_t queries) {
  if (!g_in.motion_unseen) return true;
  if (queries >= g_in.motion_query + kMotionReports || now - g_in.motion_us >= kMotionWaitUs)
    g_in.motion_unseen = false;
  return !g_in.motion_unseen;
}

void mark_motion(uint64_t now, uint64_t queries) {
  g_in.motion_unseen = true;
  g_in.motion_query = queries;
  g_in.motion_us = now;
}

// Whether a queued button change may be applied now.
bool button_change_due(uint64_t now) {
  if (!g_in.changed_once) return true;
  const uint64_t since = now - g_in.last_change_us;
  if (since < kMinChangeGapUs) return false;
  return g_in.reports_since_change >= kReportsWanted || now - g_in.reports_from_us >= kReportWaitUs;
}

size_t queued_motions() {
  return static_cast<size_t>(std::count_if(g_in.events.begin(), g_in.events.end(),
                                           [](const HostEvent& q) { return q.type == HostEvent::Type::Motion; }));
}

void push_key(uint16_t key) {
  if (key >= 0x100) {
    g_in.keys.push_back(0);
    g_in.keys.push_back(key - 0x100);
  } else if (key != 0) {
    g_in.keys.push_back(key);
  }
}

// Applies the motion at the head; false when it must keep its place.
bool apply_motion(const HostEvent& e, uint64_t now, uint64_t queries) {
  if (g_mouse.buttons != 0 && !motion_seen(now, queries) && queued_motions() <= kDragBacklog) return false;
  const int x = g_mouse.x, y = g_mouse.y;
  mouse_move_to(e.x, e.y);
  if (g_mouse.x != x || g_mouse.y != y) mark_motion(now, queries);
  return true;
}

// Applies the button change at the head; false when it must keep its place.
bool apply_button(const HostEvent& e, uint64_t now, uint64_t queries) {
  const bool down = e.type == HostEvent::Type::ButtonDown;
  const bool held = e.button <= 2 && (g_mouse.buttons & (1u << e.button)) != 0;
  if (e.button > 2 || held == down) return true;  // changes nothing: passed over
  // Keeps its place until the state before it has been seen: the pointer
  // where the last motion put it (the end of a drag, the place of a click)
  // and the previous button state.
  if (!motion_seen(now, queries) || !button_change_due(now)) return false;
  mouse_button(e.button, down);
  ++g_in.button_changes;
  g_in.changed_once = true;
  g_in.last_change_us = now;
  g_in.reports_since_change = 0;
  g_in.reports_from_us = now;
  // A drag's next motion waits until the press has been seen where it
  // happened.
  mark_motion(now, queries);
  return true;
}

}  // namespace

void reset() { g_in = InputState{}; }

const std::deque<HostEvent>& events() { return g_in.events; }
std::deque<int>& keys() { return g_in.keys; }

void take(std::vector<HostEvent>& from) {
  for (const HostEvent& e : from) g_in.events.push_back(e);
  from.clear();
}

Applied apply(uint64_t now_us, uint64_t queries) {
  Applied done;
  while (!g_in.events.empty()) {
    const HostEvent& e = g_in.events.front();
    switch (e.type) {
      case HostEvent::Type::Motion:
        if (!apply_motion(e, now_us, queries)) return done;
        break;
      case HostEvent::Type::ButtonDown:
      case HostEvent::Type::ButtonUp:
        if (!apply_button(e, now_us, queries)) return done;
        break;
      case HostEvent::Type::Key: push_key(e.key); break;
      case HostEvent::Type::Quit: done.quit = true; break;
    }
    g_in.events.pop_front();
    done.any = true;
  }
  return done;
}

void drop_motion() {
  std::deque<HostEvent> kept;
  for (const HostEvent& e : g_in.events)
    if (e.type != HostEvent::Type::Motion) kept.push_back(e);
  g_in.events.swap(kept);
}

void note_state_report() {
  if (g_in.reports_since_change < kReportsWanted) ++g_in.reports_since_change;
}

uint64_t button_changes() { return g_in.button_changes; }

bool button_change_queued() {
  return std::any_of(g_in.events.begin(), g_in.events.end(), [](const HostEvent& q) {
    return q.type == HostEvent::Type::ButtonDown || q.type == HostEvent::Type::ButtonUp;
  });
}

void renew_state_reports(uint64_t now_us) {
  if (g_in.button_changes != g_in.changes_at_renewal) {
    g_in.reports_since_change = 0;
    g_in.reports_from_us = now_us;
  }
  g_in.changes_at_renewal = g_in.button_changes;
}

}  // namespace zelca::platform::input
