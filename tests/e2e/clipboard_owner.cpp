// SPDX-License-Identifier: MIT
// A clipboard owner that does not play fair, for the end-to-end tests:
//   clipboard_owner silent   owns the clipboard and never answers a request
//   clipboard_owner stall    lists text types, then starts an incremental transfer of
//                            each and never sends a piece
//   clipboard_owner junk     lists 10,000 types of no meaning besides the text types, and
//                            answers every request with 32-bit numbers
//   clipboard_owner pieces FILE
//                            offers FILE's bytes as UTF-8 text, sent incrementally in
//                            pieces of 1,000 bytes, as owners do with large texts
// It takes the X selection (what the middle button pastes) as well, the same way, prints
// "owned" once both are its own, and runs until it is killed.
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

xcb_connection_t* connection;

xcb_atom_t Atom(const std::string& name) {
  auto* reply = xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, uint16_t(name.size()), name.c_str()), nullptr);
  const xcb_atom_t atom = reply ? reply->atom : XCB_NONE;
  std::free(reply);
  return atom;
}

void Notify(const xcb_selection_request_event_t* request, xcb_atom_t property) {
  xcb_selection_notify_event_t notify{};
  notify.response_type = XCB_SELECTION_NOTIFY;
  notify.time = request->time;
  notify.requestor = request->requestor;
  notify.selection = request->selection;
  notify.target = request->target;
  notify.property = property;
  xcb_send_event(connection, 0, request->requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&notify));
  xcb_flush(connection);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode != "silent" && mode != "stall" && mode != "junk" && !(mode == "pieces" && argc > 2)) {
    std::fprintf(stderr, "usage: clipboard_owner silent|stall|junk|pieces FILE\n");
    return 2;
  }
  std::string text;
  if (mode == "pieces") {
    FILE* f = std::fopen(argv[2], "rb");
    if (!f) return 1;
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) text.append(buf, n);
    std::fclose(f);
  }
  connection = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(connection)) return 1;
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
  const xcb_window_t window = xcb_generate_id(connection);
  xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                    XCB_COPY_FROM_PARENT, 0, nullptr);
  const xcb_atom_t clipboard = Atom("CLIPBOARD"), targets = Atom("TARGETS"), incr = Atom("INCR");
  const xcb_atom_t utf8 = Atom("UTF8_STRING");
  std::vector<xcb_atom_t> offered = {targets, utf8, Atom("text/plain;charset=utf-8"), XCB_ATOM_STRING,
                                     Atom("text/plain;charset=TIS-620"), Atom("application/x-tispad-codes")};
  if (mode == "pieces") offered = {targets, utf8};
  // The transfer in pieces under way: to which window and property, and how far.
  xcb_window_t piecesTo = XCB_NONE;
  xcb_atom_t piecesProperty = XCB_NONE;
  std::size_t sent = 0;
  bool finished = false;
  if (mode == "junk") {
    std::vector<xcb_intern_atom_cookie_t> cookies;
    for (int i = 0; i < 10000; ++i) {
      const std::string name = "junk/type-" + std::to_string(i);
      cookies.push_back(xcb_intern_atom(connection, 0, uint16_t(name.size()), name.c_str()));
    }
    for (auto cookie : cookies) {
      auto* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
      if (reply) offered.push_back(reply->atom);
      std::free(reply);
    }
  }
  for (const xcb_atom_t selection : {clipboard, xcb_atom_t(XCB_ATOM_PRIMARY)}) {
    xcb_set_selection_owner(connection, window, selection, XCB_CURRENT_TIME);
    auto* owner = xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, selection), nullptr);
    if (!owner || owner->owner != window) return 1;
    std::free(owner);
  }
  std::printf("owned\n");
  std::fflush(stdout);

  while (xcb_generic_event_t* e = xcb_wait_for_event(connection)) {
    if ((e->response_type & 0x7F) == XCB_PROPERTY_NOTIFY && piecesTo != XCB_NONE) {
      // The requestor took the last piece: the next one, and after the last an empty one.
      const auto* notify = reinterpret_cast<const xcb_property_notify_event_t*>(e);
      if (notify->window == piecesTo && notify->atom == piecesProperty && notify->state == XCB_PROPERTY_DELETE &&
          !finished) {
        const std::size_t n = std::min<std::size_t>(1000, text.size() - sent);
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, piecesTo, piecesProperty, utf8, 8, uint32_t(n),
                            text.data() + sent);
        sent += n;
        finished = n == 0;
        xcb_flush(connection);
      }
    } else if ((e->response_type & 0x7F) == XCB_SELECTION_REQUEST && mode == "pieces") {
      const auto* request = reinterpret_cast<const xcb_selection_request_event_t*>(e);
      const xcb_atom_t property = request->property ? request->property : request->target;
      if (request->target == targets) {
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, request->requestor, property, XCB_ATOM_ATOM, 32,
                            uint32_t(offered.size()), offered.data());
        Notify(request, property);
      } else if (request->target == utf8) {
        const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_change_window_attributes(connection, request->requestor, XCB_CW_EVENT_MASK, &events);
        const uint32_t size = uint32_t(text.size());
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, request->requestor, property, incr, 32, 1, &size);
        piecesTo = request->requestor;
        piecesProperty = property;
        sent = 0;
        finished = false;
        Notify(request, property);
      } else {
        Notify(request, XCB_NONE);
      }
    } else if ((e->response_type & 0x7F) == XCB_SELECTION_REQUEST && mode != "silent") {
      const auto* request = reinterpret_cast<const xcb_selection_request_event_t*>(e);
      const xcb_atom_t property = request->property ? request->property : request->target;
      if (request->target == targets) {
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, request->requestor, property, XCB_ATOM_ATOM, 32,
                            uint32_t(offered.size()), offered.data());
      } else if (mode == "stall") {
        const uint32_t size = 100000;
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, request->requestor, property, incr, 32, 1, &size);
      } else {
        const uint32_t junk[4] = {1, 2, 3, 4};
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, request->requestor, property, XCB_ATOM_INTEGER, 32, 4,
                            junk);
      }
      Notify(request, property);
    }
    std::free(e);
  }
  return 0;
}
