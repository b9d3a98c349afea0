// The per-thread stack of open edits, shared by the profile implementations.
//
// Each implementation keeps its own Session type (the parsed copy of a file,
// or just its path) with a `path`, the `path_argument` pointer it was opened
// with (valid while the session is: the call that opened it holds it), and
// an `outer` link, and one thread_local
// pointer to the innermost session. An Edit of a path that is already open on
// this thread joins that session; the outermost Edit unlinks it when it ends.
#ifndef FLTSIM_FRAME_SESSION_STACK_H
#define FLTSIM_FRAME_SESSION_STACK_H

namespace fltsim::profile {

// The open session of `path`, or null. Every operation of a call asks this
// with the pointer the call was given, so that pointer is tried before the
// path's text: a rewrite of a large file asks it thousands of times.
template <typename Session>
Session* FindOpenSession(Session* innermost, const char* path) {
  for (Session* s = innermost; s != nullptr; s = s->outer) {
    if (s->path_argument == path || s->path == path) return s;
  }
  return nullptr;
}

// Makes `session` the innermost one.
template <typename Session>
void PushSession(Session*& innermost, Session* session) {
  session->outer = innermost;
  innermost = session;
}

// Takes `session` out of the stack, wherever it stands: edits of different
// files may end in any order.
template <typename Session>
void UnlinkSession(Session*& innermost, Session* session) {
  if (innermost == session) {
    innermost = session->outer;
    return;
  }
  for (Session* s = innermost; s != nullptr; s = s->outer) {
    if (s->outer == session) {
      s->outer = session->outer;
      return;
    }
  }
}

}  // namespace fltsim::profile

#endif  // FLTSIM_FRAME_SESSION_STACK_H
