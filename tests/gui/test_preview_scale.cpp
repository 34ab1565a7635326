// The picture preview at twice the scale: 100 % is one picture pixel per screen pixel, so a
// picture is never blown up by the scale either. Its own program, as the scale is set before the
// application starts.
#include <QApplication>
#include <QTemporaryDir>
#include <QTest>

#include "ui/image_view_window.h"
#include "ui/main_frame.h"

using namespace velmora::ui;

class PreviewScaleTest : public QObject {
  Q_OBJECT

 private slots:
  void APictureIsDrawnAtOnePicturePixelPerScreenPixel() {
    QCOMPARE(qApp->devicePixelRatio(), 2.0);
    QTemporaryDir tmp;
    struct Case {
      QSize picture;
      QSize shown;  // in the window's own units, at a window of 400 x 300
    };
    for (const Case& c :
         {Case{QSize(120, 90), QSize(60, 45)}, Case{QSize(3000, 2000), QSize(400, 266)}}) {
      QImage image(c.picture, QImage::Format_RGB32);
      image.fill(Qt::darkCyan);
      const QString path = tmp.filePath(QStringLiteral("p.png"));
      QVERIFY(image.save(path));
      CMainFrame frame(nullptr);
      CImageViewWindow* view = frame.ShowPicture(QStringLiteral("p.png"));
      view->SetPath(path);
      view->Load();
      frame.show();
      QVERIFY(QTest::qWaitForWindowExposed(&frame));
      frame.resize(400, 300);
      QTRY_COMPARE(view->size(), QSize(400, 300));
      QCOMPARE(view->PictureRect().size(), c.shown);
      // On the screen's pixels the small picture keeps its own size.
      const QImage screen = view->grab().toImage();
      QCOMPARE(screen.devicePixelRatio(), 2.0);
      const QRect device(view->PictureRect().topLeft() * 2, view->PictureRect().size() * 2);
      QCOMPARE(screen.pixelColor(device.center()), QColor(Qt::darkCyan));
      if (c.picture.width() == 120) QCOMPARE(device.size(), c.picture);
    }
  }
};

int main(int argc, char** argv) {
  qputenv("QT_SCALE_FACTOR", "2");
  QApplication app(argc, argv);
  PreviewScaleTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "test_preview_scale.moc"
