// SPDX-License-Identifier: MIT
#include "platform/qt/clipboard.h"

#include <poll.h>
#include <xcb/xcb.h>

#include <QApplication>
#include <QClipboard>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMimeData>
#include <QWidget>
#include <QTimer>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/clipboard_mapping.h"
#include "platform/qt/qt_text.h"

namespace platform::qt {
namespace {

using Clock = std::chrono::steady_clock;

// More than any text the editor takes; a larger transfer is refused as junk.
constexpr std::size_t kMaxTransfer = 16u << 20;

// The read of the X clipboard, on a connection of its own to the X server, so that it
// can wait with a deadline and leave Qt's connection, on which the window repaints and
// answers for the selections it owns, alone.
class X11Read {
 public:
  X11Read(std::string selection, std::string exactType, Clock::time_point deadline)
      : selection_(std::move(selection)), exactType_(std::move(exactType)), deadline_(deadline) {}
  ~X11Read() {
    if (connection_) xcb_disconnect(connection_);
  }

  ClipboardRead Run() {
    ClipboardRead read;
    read.failed = true;
    connection_ = xcb_connect(nullptr, nullptr);
    if (!connection_ || xcb_connection_has_error(connection_)) return read;
    const xcb_setup_t* setup = xcb_get_setup(connection_);
    const xcb_screen_t* screen = xcb_setup_roots_iterator(setup).data;
    if (!screen) return read;
    window_ = xcb_generate_id(connection_);
    const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window_, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
    const xcb_atom_t clipboard = Atom(selection_.c_str()), targets = Atom("TARGETS"), utf8 = Atom("UTF8_STRING"),
                     utf8Plain = Atom("text/plain;charset=utf-8"), exact = Atom(exactType_.c_str());
    incr_ = Atom("INCR");
    property_ = Atom("TISPAD_CLIPBOARD_READ");
    if (!clipboard || !targets || !exact || !incr_ || !property_) return read;

    auto owner = xcb_get_selection_owner_reply(connection_, xcb_get_selection_owner(connection_, clipboard), nullptr);
    const bool owned = owner && owner->owner != XCB_NONE;
    std::free(owner);
    if (!owned) {
      read.failed = false;  // an empty clipboard
      return read;
    }
    // The types it offers; an owner that gives no list is asked for text all the same.
    std::vector<xcb_atom_t> offered;
    bool listed = false;
    {
      std::string list;
      xcb_atom_t type = XCB_NONE;
      const Outcome got = Convert(clipboard, targets, list, type);
      if (got == Outcome::kTimedOut) return read;
      if (got == Outcome::kData) {
        if (type != XCB_ATOM_ATOM || list.size() % 4) return read;  // junk
        offered.resize(list.size() / 4);
        std::memcpy(offered.data(), list.data(), list.size());
        listed = true;
      }
    }
    const auto offers = [&](xcb_atom_t a) {
      if (!listed) return true;
      for (const xcb_atom_t o : offered)
        if (o == a) return true;
      return false;
    };
    const struct {
      xcb_atom_t atom;
      bool exact, utf8;
    } wanted[] = {{exact, true, false}, {utf8, false, true}, {utf8Plain, false, true}, {XCB_ATOM_STRING, false, false}};
    for (const auto& w : wanted) {
      if (!w.atom || !offers(w.atom)) continue;
      std::string data;
      xcb_atom_t type = XCB_NONE;
      const Outcome got = Convert(clipboard, w.atom, data, type);
      if (got == Outcome::kTimedOut || got == Outcome::kJunk) return read;
      if (got == Outcome::kRefused) continue;
      // Text arrives as bytes of the type asked for (or as its usual alias).
      if (!w.exact && type != w.atom && type != utf8 && type != XCB_ATOM_STRING) return read;
      read.failed = false;
      if (w.exact) {
        read.hasExact = true;
        read.exact = QByteArray(data.data(), qsizetype(data.size()));
      } else {
        read.hasText = true;
        read.text = w.utf8 ? QString::fromUtf8(data.data(), qsizetype(data.size()))
                           : QString::fromLatin1(data.data(), qsizetype(data.size()));
      }
      return read;
    }
    read.failed = false;  // a clipboard without text
    return read;
  }

 private:
  enum class Outcome { kData, kRefused, kTimedOut, kJunk };

  xcb_atom_t Atom(const char* name) {
    auto reply = xcb_intern_atom_reply(connection_, xcb_intern_atom(connection_, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : XCB_NONE;
    std::free(reply);
    return atom;
  }

  // The next event, waiting at most until the deadline; null when it passed.
  xcb_generic_event_t* NextEvent() {
    for (;;) {
      if (xcb_generic_event_t* e = xcb_poll_for_event(connection_)) return e;
      if (xcb_connection_has_error(connection_)) return nullptr;
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - Clock::now()).count();
      if (left <= 0) return nullptr;
      pollfd fd{xcb_get_file_descriptor(connection_), POLLIN, 0};
      poll(&fd, 1, int(left));
    }
  }

  // Reads and deletes the property; false for junk (not 8-bit data, too large).
  bool TakeProperty(std::string& data, xcb_atom_t& type, bool* incr = nullptr) {
    auto reply = xcb_get_property_reply(
        connection_, xcb_get_property(connection_, 1, window_, property_, XCB_GET_PROPERTY_TYPE_ANY, 0, kMaxTransfer / 4), nullptr);
    if (!reply) return false;
    type = reply->type;
    const int length = xcb_get_property_value_length(reply);
    const bool whole = reply->bytes_after == 0;
    if (incr) *incr = reply->type == incr_;
    const bool list = reply->type == XCB_ATOM_ATOM && reply->format == 32;
    const bool ok = whole && (reply->format == 8 || list || (incr && *incr) || length == 0);
    if (ok && !(incr && *incr)) data.append(static_cast<const char*>(xcb_get_property_value(reply)), std::size_t(length));
    std::free(reply);
    return ok && data.size() <= kMaxTransfer;
  }

  Outcome Convert(xcb_atom_t selection, xcb_atom_t target, std::string& data, xcb_atom_t& type) {
    xcb_delete_property(connection_, window_, property_);
    xcb_convert_selection(connection_, window_, selection, target, property_, XCB_CURRENT_TIME);
    xcb_flush(connection_);
    for (;;) {
      std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> e(NextEvent(), &std::free);
      if (!e) return Outcome::kTimedOut;
      if ((e->response_type & 0x7F) != XCB_SELECTION_NOTIFY) continue;
      const auto* notify = reinterpret_cast<const xcb_selection_notify_event_t*>(e.get());
      if (notify->requestor != window_ || notify->selection != selection) continue;
      if (notify->property == XCB_NONE) return Outcome::kRefused;
      break;
    }
    bool incr = false;
    if (!TakeProperty(data, type, &incr)) return Outcome::kJunk;
    if (!incr) return Outcome::kData;
    // An incremental transfer: each new value of the property is the next piece, the
    // empty one the end. Deleting the property (TakeProperty did) asks for the next.
    data.clear();
    for (;;) {
      std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> e(NextEvent(), &std::free);
      if (!e) return Outcome::kTimedOut;
      if ((e->response_type & 0x7F) != XCB_PROPERTY_NOTIFY) continue;
      const auto* notify = reinterpret_cast<const xcb_property_notify_event_t*>(e.get());
      if (notify->window != window_ || notify->atom != property_ || notify->state != XCB_PROPERTY_NEW_VALUE) continue;
      const std::size_t before = data.size();
      xcb_atom_t pieceType = XCB_NONE;
      if (!TakeProperty(data, pieceType)) return Outcome::kJunk;
      if (data.size() == before) return Outcome::kData;
      type = pieceType;
    }
  }

  std::string selection_, exactType_;
  Clock::time_point deadline_;
  xcb_connection_t* connection_ = nullptr;
  xcb_window_t window_ = 0;
  xcb_atom_t incr_ = XCB_NONE, property_ = XCB_NONE;
};

// Qt's own view of the clipboard: what the process itself put there, or the clipboard
// of a platform other than X11.
ClipboardRead ReadFromQt(const char* exactType, QClipboard::Mode mode) {
  ClipboardRead read;
  QClipboard* clipboard = QGuiApplication::clipboard();
  const QMimeData* mime = clipboard ? clipboard->mimeData(mode) : nullptr;
  if (!mime) return read;
  if (mime->hasFormat(exactType)) {
    read.hasExact = true;
    read.exact = mime->data(exactType);
  } else if (mime->hasText()) {
    read.hasText = true;
    read.text = mime->text();
  }
  return read;
}

// While the clipboard is read, a window takes no request to close, as while a message
// box of a command is open: the command that reads runs to its end first.
class RefusedCloses : public QObject {
 public:
  RefusedCloses() { qApp->installEventFilter(this); }
  ~RefusedCloses() override { qApp->removeEventFilter(this); }

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() != QEvent::Close || !watched->isWidgetType() || !static_cast<QWidget*>(watched)->isWindow())
      return false;
    e->ignore();
    return true;
  }
};

}  // namespace

ClipboardRead ReadClipboard(const char* exactType, QClipboard::Mode mode, std::chrono::milliseconds limit) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  const bool selection = mode == QClipboard::Selection;
  if (QGuiApplication::platformName() != QLatin1String("xcb") ||
      (clipboard && (selection ? clipboard->ownsSelection() : clipboard->ownsClipboard())))
    return ReadFromQt(exactType, mode);
  // The read runs on a thread of its own while the window goes on repainting here; what
  // the user types meanwhile waits until it is over.
  struct Shared {
    std::mutex mutex;
    bool done = false;
    ClipboardRead read;
  };
  auto shared = std::make_shared<Shared>();
  const Clock::time_point deadline = Clock::now() + limit;
  QEventLoop loop;
  std::thread worker([shared, deadline, type = std::string(exactType), name = selection ? "PRIMARY" : "CLIPBOARD"] {
    X11Read reader(name, type, deadline);
    ClipboardRead read = reader.Run();
    std::lock_guard lock(shared->mutex);
    shared->read = std::move(read);
    shared->done = true;
  });
  const RefusedCloses refusedCloses;
  QTimer poll;
  poll.setInterval(5);
  QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
    std::lock_guard lock(shared->mutex);
    if (shared->done || Clock::now() > deadline + std::chrono::milliseconds(200)) loop.quit();
  });
  poll.start();
  loop.exec(QEventLoop::ExcludeUserInputEvents);
  poll.stop();
  std::lock_guard lock(shared->mutex);
  if (!shared->done) {
    // The thread is held up past its own deadline (by the X server itself): it is left
    // to end on its own, and the read has failed.
    worker.detach();
    ClipboardRead failed;
    failed.failed = true;
    return failed;
  }
  worker.join();
  return shared->read;
}

std::string Clipboard::Text() const {
  const ClipboardRead read = ReadClipboard(kTISMimeType);
  if (read.failed) throw Failure("the clipboard's owner did not give out its text in time");
  if (read.hasExact) return read.exact.toStdString();
  if (!read.hasText) return {};
  return ClipboardCodesFromUnicode(ToU32(read.text));
}

void Clipboard::SetTISText(std::string_view codes) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (!clipboard) throw Failure("no clipboard");
  auto* mime = new QMimeData;
  mime->setText(FromU32(UnicodeFromClipboardCodes(codes)));
  // The explicit length keeps zero bytes.
  mime->setData(kTISMimeType, QByteArray(codes.data(), qsizetype(codes.size())));
  // The clipboard now owns mime.
  clipboard->setMimeData(mime);
}

}  // namespace platform::qt
