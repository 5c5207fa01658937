#pragma once
// Named points between the steps of a change that must stay whole (creating and destroying the
// vault, a safe write), where a test program may stop the process on purpose to see what a kill
// at that moment leaves. Nothing sets the hook in the program: each point costs one test of a
// null pointer.

namespace kw {

using FaultPointHook = void (*)(const char* where);

// Set only by test programs, before anything runs.
inline FaultPointHook fault_point_hook = nullptr;

inline void fault_point(const char* where) {
  if (fault_point_hook != nullptr) fault_point_hook(where);
}

}  // namespace kw
