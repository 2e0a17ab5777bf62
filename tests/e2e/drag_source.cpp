// SPDX-License-Identifier: MIT
// A drag source for the end-to-end tests, as a file manager or another editor is one:
// a small window at X,Y that starts a drag when it is pressed.
//   e2e_drag_source X Y file PATH   drags the file's URL (and the URL as text, as file
//                                   managers offer it)
//   e2e_drag_source X Y text TEXT   drags UTF-8 text
// Prints "dropped" or "refused" when the drag ends.
#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QUrl>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

class Source : public QWidget {
 public:
  Source(bool file, QByteArray value) : file_(file), value_(std::move(value)) {}

 protected:
  void mousePressEvent(QMouseEvent*) override {
    auto* mime = new QMimeData;
    if (file_) {
      const QUrl url = QUrl::fromEncoded("file://" + value_.toPercentEncoding("/"));
      mime->setUrls({url});
      mime->setText(url.toString());
    } else {
      mime->setText(QString::fromUtf8(value_));
    }
    QDrag drag(this);
    drag.setMimeData(mime);
    const Qt::DropAction done = drag.exec(Qt::CopyAction);
    std::printf("%s\n", done == Qt::IgnoreAction ? "refused" : "dropped");
    std::fflush(stdout);
  }

 private:
  bool file_;
  QByteArray value_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) return 2;
  int qtArgc = 1;
  QApplication app(qtArgc, argv);
  Source source(std::strcmp(argv[3], "file") == 0, QByteArray(argv[4]));
  source.setWindowTitle("drag source");
  source.setGeometry(std::atoi(argv[1]), std::atoi(argv[2]), 80, 80);
  source.show();
  return app.exec();
}
