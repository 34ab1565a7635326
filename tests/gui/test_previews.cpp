// The preview window as a user meets it: one window that a double-click on another file fills
// anew, Escape and Ctrl+W, pictures at their aspect ratio and never scaled up, damaged pictures
// shown as far as they decode, and the character, hex and text views of a file's bytes.
#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QImageWriter>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollBar>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTreeView>

#include "found_tree_support.h"
#include "gui_test_support.h"
#include "item_view_support.h"
#include "output/preview_buffer.h"
#include "scan/scan_job.h"
#include "scan/source_session.h"
#include "ui/byte_preview.h"
#include "ui/data_found_dialog.h"
#include "ui/found_models.h"
#include "ui/hex_dump_view.h"
#include "ui/hex_view.h"
#include "ui/image_view_window.h"
#include "ui/main_frame.h"
#include "ui/tx_list_ctrl.h"
#include "wizard_support.h"

using namespace velmora;
using namespace velmora::ui;

namespace {

// Finds the folder among the children of the tree's first top-level row and clicks the middle of
// its text, so the page reacts to a real mouse click and not to a call on its model.
void ShowFolder(CVelmoraDataFoundDialog& page, const QString& folder) {
  const QModelIndex index =
      test::ChildNamed(page.TreeModel(), page.TreeModel()->index(0, 0), folder);
  test::ClickPart(page.Tree(), index, QStyle::SE_ItemViewItemText);
}

// The name is looked up among the list's top-level rows, so ShowFolder has to have filled the list
// with the right folder first. A name that is missing fails the test with that name as its
// message.
void DoubleClickFile(CVelmoraDataFoundDialog& page, const QString& name) {
  const QModelIndex row = test::ChildNamed(page.ListModel(), {}, name);
  QVERIFY2(row.isValid(), qPrintable(name));
  // The row is scrolled into view before its rectangle is taken: the option holds viewport
  // coordinates at the present scroll position, and a click outside the viewport would reach no
  // row.
  page.List()->scrollTo(row);
  const QStyleOptionViewItem option = test::OptionFor(page.List(), row);
  const QRect text =
      page.List()->style()->subElementRect(QStyle::SE_ItemViewItemText, &option, page.List());
  QTest::mouseDClick(page.List()->viewport(), Qt::LeftButton, {}, text.center());
}

// Makes the data a preview takes over from a file's bytes. The buffer gets 512 bytes more than the
// content and PreviewLength is then set to the content alone: for "some text\n" 522 bytes are
// asked for and the length is 10. The tests' row counts rely on the views going by the length.
PreviewData PreviewOf(const QByteArray& bytes) {
  PreviewData preview;
  preview.AllocatePreview(static_cast<std::uint64_t>(bytes.size()) + 512);
  std::memcpy(preview.PreviewBuffer.data(), bytes.data(), static_cast<std::size_t>(bytes.size()));
  preview.PreviewLength = static_cast<std::uint64_t>(bytes.size());
  return preview;
}

// A picture in four coloured quarters, so a wrong row or a stretched copy shows.
QImage Quarters(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  QPainter painter(&image);
  painter.fillRect(0, 0, width / 2, height / 2, Qt::red);
  // The right and lower quarters take the remainder of the halving, so an odd size is covered too:
  // a width of 5 gives 2 and 3. A new QImage's pixels are not initialised, so a gap would hold
  // random colours.
  painter.fillRect(width / 2, 0, width - width / 2, height / 2, Qt::green);
  painter.fillRect(0, height / 2, width / 2, height - height / 2, Qt::blue);
  painter.fillRect(width / 2, height / 2, width - width / 2, height - height / 2, Qt::yellow);
  return image;
}

QByteArray Encoded(const QImage& image, const char* format) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, format);
  writer.setQuality(90);
  // Ends the whole program when the format cannot be written, as a cut made from an empty array
  // would tell nothing about the decoder.
  if (!writer.write(image)) qFatal("cannot encode %s", format);
  return bytes;
}

// Each channel may differ by up to 39, which leaves room for JPEG's losses and for scaling: (230,
// 20, 10) still passes as red. The four quarter colours differ by 255 in at least one channel, so
// none passes for another.
bool Near(QColor a, QColor b) {
  return std::abs(a.red() - b.red()) < 40 && std::abs(a.green() - b.green()) < 40 &&
         std::abs(a.blue() - b.blue()) < 40;
}

}  // namespace

// Qt Test runs the private slots in turn, each with windows of its own. The cases are walked in
// loops inside the slots, so the first check that fails ends its slot and the cases after it do
// not run.
class PreviewsTest : public QObject {
  Q_OBJECT

 private slots:
  void ADoubleClickOnAnotherFileFillsTheOpenWindow() {
    Recovery recovery;
    QVERIFY(test::ScanFixture(recovery, QStringLiteral("found.img")));
    QTemporaryDir tmp;
    // Temporary files now go to a directory that starts empty, so the check after the picture's
    // preview sees whatever was left behind there.
    qputenv("TMPDIR", tmp.path().toLocal8Bit());
    CVelmoraDataFoundDialog page(recovery);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    ShowFolder(page, QStringLiteral("Text"));
    DoubleClickFile(page, QStringLiteral("Twenty bytes.txt"));
    // Guarded pointers turn null when their object is deleted. The one for the frame shows that it
    // lives on from file to file, the one for its bytes that the old views do not.
    const QPointer<CMainFrame> frame = page.OpenPreview();
    QVERIFY(frame);
    QVERIFY(QTest::qWaitForWindowExposed(frame));
    const QPointer<CBytePreview> first = frame->Bytes();
    QVERIFY(first);
    frame->resize(500, 350);  // the user's size is kept from file to file
    DoubleClickFile(page, QStringLiteral("Sixty-five bytes.txt"));
    QCOMPARE(page.OpenPreview(), frame.data());
    QCOMPARE(frame->windowTitle(), QStringLiteral("Sixty-five bytes.txt"));
    // Tried again while events run, so a deletion that is put off to the event loop has time to
    // happen.
    QTRY_VERIFY(first.isNull());  // the first file's buffer is freed with its views
    QCOMPARE(frame->View()->LineCount(), std::uint64_t{3});
    QCOMPARE(frame->size(), QSize(500, 350));
    // A picture goes to the same window, and a file after it replaces the picture.
    ShowFolder(page, QStringLiteral("Pictures"));
    DoubleClickFile(page, QStringLiteral("Garden.png"));
    QCOMPARE(page.OpenPreview(), frame.data());
    QCOMPARE(frame->windowTitle(), QStringLiteral("Garden.png"));
    QVERIFY(frame->Picture());
    QCOMPARE(frame->Picture()->Picture().size(), QSize(120, 90));
    QVERIFY(frame->Bytes() == nullptr);
    // The directory is empty while the picture is still on show, so the picture no longer depends
    // on a file there.
    QVERIFY(QDir(tmp.path()).isEmpty());
    DoubleClickFile(page, QStringLiteral("Report.pdf"));
    QCOMPARE(page.OpenPreview(), frame.data());
    QVERIFY(frame->Bytes());
    QVERIFY(frame->Picture() == nullptr);
    // The list of top-level widgets holds hidden ones too, hence the count of visible frames:
    // after four double-clicks there must be one.
    const QWidgetList windows = QApplication::topLevelWidgets();
    QCOMPARE(
        std::count_if(windows.begin(), windows.end(),
                      [](QWidget* w) { return qobject_cast<CMainFrame*>(w) && w->isVisible(); }),
        1);
    // It can be maximised and brought back.
    frame->showMaximized();
    // The window system may carry out a change of state later than the call, so the state is
    // polled here and after showNormal.
    QTRY_VERIFY(frame->isMaximized());
    frame->showNormal();
    QTRY_VERIFY(!frame->isMaximized());
    // The later tests must not inherit a path whose directory is removed as this test ends.
    qunsetenv("TMPDIR");
  }

  void EscapeAndCtrlWCloseThePreview() {
    for (const QKeyCombination keys :
         {QKeyCombination(Qt::Key_Escape), QKeyCombination(Qt::ControlModifier, Qt::Key_W)}) {
      for (int tab : {CBytePreview::CharactersTab, CBytePreview::HexTab, CBytePreview::TextTab}) {
        // Closing deletes the frame, which is what the guarded pointer waits for. So it is made
        // with new; a frame on the stack, as in the other tests, must not be closed this way.
        auto* frame = new CMainFrame(QStringLiteral("a.txt"), PreviewOf("some text\n"), nullptr);
        const QPointer<CMainFrame> alive(frame);
        frame->show();
        QVERIFY(QTest::qWaitForWindowExposed(frame));
        frame->Bytes()->setCurrentIndex(tab);
        frame->activateWindow();
        // The key goes to the view inside the tab and not to the frame, as that is where a user's
        // focus is. A view that kept Escape or Ctrl+W for itself would fail here, under its tab's
        // number.
        QWidget* focus = frame->Bytes()->currentWidget();
        focus->setFocus();
        QTest::keyClick(focus, keys.key(), keys.keyboardModifiers());
        QTRY_VERIFY2(alive.isNull(), qPrintable(QStringLiteral("tab %1").arg(tab)));
      }
    }
    auto* picture = new CMainFrame(nullptr);
    const QPointer<CMainFrame> alive(picture);
    // No path is set and nothing is loaded: Escape has to close the window even when it has no
    // picture to show.
    picture->ShowPicture(QStringLiteral("a.png"));
    picture->show();
    QVERIFY(QTest::qWaitForWindowExposed(picture));
    QTest::keyClick(picture->Picture(), Qt::Key_Escape);
    QTRY_VERIFY(alive.isNull());
  }

  void PicturesKeepTheirAspectRatioAndAreNeverScaledUp() {
    QTemporaryDir tmp;
    struct Case {
      QSize picture;
      QSize window;
      QSize shown;
    };
    // The shown size is the picture's times the smaller of the two ratios, and at most 1. 3000 x
    // 2000 in 900 x 900 gives 0.3 and 0.45, so 900 x 600; in 1200 x 400 it gives 0.4 and 0.2, so
    // 600 x 400. 120 x 90 fits as it is and keeps its size.
    for (const Case& c : {Case{QSize(3000, 2000), QSize(900, 900), QSize(900, 600)},
                          Case{QSize(3000, 2000), QSize(1200, 400), QSize(600, 400)},
                          Case{QSize(120, 90), QSize(800, 600), QSize(120, 90)}}) {
      const QString path = tmp.filePath(QStringLiteral("p.png"));
      QVERIFY(Quarters(c.picture.width(), c.picture.height()).save(path));
      CMainFrame frame(nullptr);
      CImageViewWindow* view = frame.ShowPicture(QStringLiteral("p.png"));
      view->SetPath(path);
      view->Load();
      QVERIFY(!view->Damaged());
      frame.show();
      QVERIFY(QTest::qWaitForWindowExposed(&frame));
      frame.resize(c.window);
      // The new size may arrive only with later events, and PictureRect depends on it, so the test
      // waits until the view fills the window.
      QTRY_COMPARE(view->size(), c.window);
      const QRect shown = view->PictureRect();
      QCOMPARE(shown.size(), c.shown);
      QCOMPARE(shown.center(), view->rect().center());
      // Drawn there, in its quarters; the window around it stays white.
      const QImage screen = view->grab().toImage();
      // Turns a share of the shown picture into a pixel of the grabbed view. With 900 x 600 shown
      // at (0, 150), (0.25, 0.25) is pixel (225, 300), the middle of the red quarter.
      const auto at = [&](double x, double y) {
        return screen.pixelColor(shown.left() + static_cast<int>(x * shown.width()),
                                 shown.top() + static_cast<int>(y * shown.height()));
      };
      QVERIFY(Near(at(0.25, 0.25), Qt::red));
      QVERIFY(Near(at(0.75, 0.25), Qt::green));
      QVERIFY(Near(at(0.25, 0.75), Qt::blue));
      QVERIFY(Near(at(0.75, 0.75), Qt::yellow));
      // A margin is checked only where there is one: 900 x 600 in 900 x 900 leaves 150 above and
      // nothing at the left, so only the upper margin is looked at.
      if (shown.top() > 2) QCOMPARE(screen.pixelColor(shown.center().x(), 1), QColor(Qt::white));
      if (shown.left() > 2) QCOMPARE(screen.pixelColor(1, shown.center().y()), QColor(Qt::white));
      if (c.picture.width() == 3000 && c.window.width() == 900)
        test::SaveScreenshot(&frame, QStringLiteral("preview_picture_aspect"));
    }
  }

  void ACutPictureShowsWhatDecodedWithANote() {
    const QImage original = Quarters(240, 160);
    QTemporaryDir tmp;
    struct Case {
      const char* format;
      double kept;  // share of the file left
      bool shows;
    };
    // Each format is tried cut at 60 %, whole, and with too little left for any picture. The whole
    // files are the counterpart that must raise no damage note.
    for (const Case& c :
         {Case{"jpeg", 0.6, true}, Case{"png", 0.6, true}, Case{"jpeg", 1.0, true},
          Case{"png", 1.0, true}, Case{"jpeg", 0.0, false}, Case{"png", 0.0, false}}) {
      const QByteArray whole = Encoded(original, c.format);
      // 0.0: only the first 40 bytes, inside the header.
      const qsizetype keep = c.kept == 0.0 ? 40 : static_cast<qsizetype>(whole.size() * c.kept);
      const QString path = tmp.filePath(QStringLiteral("cut"));
      QFile file(path);
      // All cases write to the same path, so the old content has to go first; otherwise a short
      // file would keep the tail of a longer one. The name has no suffix that could tell the
      // format.
      QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
      file.write(whole.left(keep));
      // Closed before Load, as bytes still in QFile's buffer would make the file shorter than the
      // case says.
      file.close();
      const QString what = QStringLiteral("%1 kept %2").arg(c.format).arg(c.kept);
      CMainFrame frame(nullptr);
      CImageViewWindow* view = frame.ShowPicture(QStringLiteral("cut"));
      view->SetPath(path);
      view->Load();
      frame.resize(600, 400);
      frame.show();
      QVERIFY(QTest::qWaitForWindowExposed(&frame));
      QCOMPARE(view->Picture().isNull(), !c.shows);
      // With nothing decoded the status text stands alone. The damage note speaks of a part that
      // is shown, so it must stay hidden, and the checks below need a picture.
      if (!c.shows) {
        QCOMPARE(view->StatusText(), QStringLiteral("Drawing Failed..."));
        QVERIFY(!view->Note()->isVisible());
        continue;
      }
      const bool cut = c.kept < 1.0;
      QVERIFY2(view->Damaged() == cut, qPrintable(what));
      // isVisible is true only inside a window that is shown, so this holds only after
      // frame.show().
      QCOMPARE(view->Note()->isVisible(), cut);
      if (cut) {
        QCOMPARE(
            view->Note()->text(),
            QStringLiteral("This picture is damaged: only the part that could be read is shown."));
        QVERIFY(view->PictureRect().top() > view->Note()->geometry().bottom());
      }
      // A cut does not make the picture smaller: rows that are missing still count in its height.
      QCOMPARE(view->Picture().size(), original.size());
      // The rows before the cut are the picture's own.
      QVERIFY2(Near(view->Picture().pixelColor(60, 20), Qt::red), qPrintable(what));
      // In 240 x 160 each quarter is 120 x 80, so (60, 20) is red and (180, 20) green, both near
      // the top and so decoded before the cut. (180, 140) is in the last quarter and is checked
      // only for a whole file.
      QVERIFY2(Near(view->Picture().pixelColor(180, 20), Qt::green), qPrintable(what));
      if (!cut) QVERIFY(Near(view->Picture().pixelColor(180, 140), Qt::yellow));
      // A PNG's rows after the cut are left out; a JPEG's are what its decoder made of them.
      if (cut && QByteArray(c.format) == "png")
        QCOMPARE(view->Picture().pixelColor(180, 159).alpha(), 0);
      if (cut) test::SaveScreenshot(&frame, QStringLiteral("preview_picture_cut_") + c.format);
    }
  }

  void ATextFileOpensOnItsTextWithItsLines() {
    struct Case {
      const char* what;
      QByteArray bytes;
      QStringList lines;
    };
    // A line ends at \n, at \r\n or at a lone \r, and an end at the very end of the file leaves an
    // empty last line. The UTF-16 bytes contain zeros, so their lengths, 14 and 10, are given. In
    // the last case E9 followed by a space is not valid UTF-8, and 80 is the euro sign in
    // Windows-1252.
    const Case cases[] = {
        {"UTF-8",
         QByteArray("Gr\xC3\xBC\xC3\x9F"
                    "e\nzweite Zeile\r\n\tdritte\rvierte"),
         {QStringLiteral("Grüße"), QStringLiteral("zweite Zeile"), QStringLiteral("\tdritte"),
          QStringLiteral("vierte")}},
        {"UTF-16 LE with its mark",
         QByteArray("\xFF\xFEO\0n\0e\0\n\0\xE9\0\n\0", 14),
         {QStringLiteral("One"), QStringLiteral("é"), QString()}},
        {"UTF-16 BE with its mark",
         QByteArray("\xFE\xFF\0A\0\r\0\n\x20\xAC", 10),
         {QStringLiteral("A"), QStringLiteral("€")}},
        {"Windows-1252", QByteArray("caf\xE9 \x80\n"), {QStringLiteral("café €"), QString()}},
    };
    for (const Case& c : cases) {
      CMainFrame frame(QStringLiteral("t.txt"), PreviewOf(c.bytes), nullptr);
      frame.show();
      QVERIFY(QTest::qWaitForWindowExposed(&frame));
      CBytePreview* bytes = frame.Bytes();
      QVERIFY2(bytes->Guess().IsText, c.what);
      QCOMPARE(bytes->currentIndex(), int{CBytePreview::TextTab});
      QVERIFY(bytes->Text()->isVisible());
      QStringList shown;
      // Each text block is one line without its line end, so a break that was missed or doubled
      // shows up as a different list.
      for (QTextBlock b = bytes->Text()->document()->begin(); b.isValid(); b = b.next())
        shown << b.text();
      QCOMPARE(shown, c.lines);
      if (std::string_view(c.what) == "UTF-8")
        test::SaveScreenshot(&frame, QStringLiteral("preview_text"));
    }
  }

  void ABinaryFileOpensOnTheCharacterViewAndTheUserSwitches() {
    QByteArray bytes(
        "\x7F"
        "ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0",
        16);
    // 16 + 14 + 3 makes 33 bytes, which the hex view shows as two full rows and one row of a
    // single byte.
    bytes += QByteArray("Hello, world!\n", 14);
    bytes += QByteArray(3, '\xFF');
    CMainFrame frame(QStringLiteral("a.out"), PreviewOf(bytes), nullptr);
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    CBytePreview* preview = frame.Bytes();
    QCOMPARE(preview->currentIndex(), int{CBytePreview::CharactersTab});
    QVERIFY(preview->Characters()->isVisible());
    QCOMPARE(preview->Text()->toPlainText(), QString());  // made only when asked for
    // The tabs' mnemonics switch as a click does.
    QTest::keyClick(&frame, Qt::Key_H, Qt::AltModifier);
    QTRY_COMPARE(preview->currentIndex(), int{CBytePreview::HexTab});
    QCOMPARE(preview->Hex()->RowCount(), std::uint64_t{3});
    QTest::mouseClick(preview->tabBar(), Qt::LeftButton, {},
                      preview->tabBar()->tabRect(CBytePreview::TextTab).center());
    QTRY_COMPARE(preview->currentIndex(), int{CBytePreview::TextTab});
    QVERIFY(preview->Text()->toPlainText().contains(QStringLiteral("Hello, world!")));
    QTest::keyClick(&frame, Qt::Key_C, Qt::AltModifier);
    QTRY_COMPARE(preview->currentIndex(), int{CBytePreview::CharactersTab});
    preview->setCurrentIndex(CBytePreview::HexTab);
    // Three rows fit: no scroll bar either way.
    QTRY_VERIFY(!preview->Hex()->verticalScrollBar()->isVisible());
    QTRY_VERIFY(!preview->Hex()->horizontalScrollBar()->isVisible());
    test::SaveScreenshot(&frame, QStringLiteral("preview_hex"));
  }

  void HexRowsShowOffsetBytesAndCharacters() {
    QByteArray bytes("Hello, world!\n\0\x01", 16);
    bytes += QByteArray(
        "\xFF"
        "AB",
        3);
    const std::span<const std::uint8_t> span(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                             static_cast<std::size_t>(bytes.size()));
    // Eight digits of offset, two groups of eight bytes, then the characters, where 0A, 00 and 01
    // have no glyph and show as dots.
    QCOMPARE(CHexDumpView::RowText(span, 0),
             QStringLiteral("00000000  48 65 6C 6C 6F 2C 20 77  6F 72 6C 64 21 0A 00 01  "
                            "Hello, world!..."));
    // A short row is padded to the width of a full one: 16 bytes take 48 places with the wider gap
    // in the middle, and 2 more follow. "FF 41 42" takes 8 of those 50, which leaves 42 spaces.
    QCOMPARE(CHexDumpView::RowText(span, 1), QStringLiteral("00000010  FF 41 42") +
                                                 QString(42, QLatin1Char(' ')) +
                                                 QStringLiteral(".AB"));
    // The dot for FF stands in the same column as the H above it. The search starts at 10, past
    // the offset.
    QCOMPARE(CHexDumpView::RowText(span, 1).indexOf(QLatin1Char('.')),
             CHexDumpView::RowText(span, 0).indexOf(QLatin1Char('H'), 10));
    QCOMPARE(CHexDumpView::RowText({}, 0x1E0000 / 16).left(10), QStringLiteral("001E0000  "));
    // A row number stands for 16 times as many bytes, so this offset is 0x1234567890. It needs ten
    // digits and more than 32 bits, and it widens the column instead of losing its front.
    QCOMPARE(CHexDumpView::RowText({}, 0x123456789).left(12), QStringLiteral("1234567890  "));

    // Scrolling a long file draws only the rows in sight.
    CMainFrame frame(QStringLiteral("big.bin"), PreviewOf(QByteArray(16 * 5000, '\0')), nullptr);
    frame.Bytes()->setCurrentIndex(CBytePreview::HexTab);
    frame.resize(700, 400);
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    CHexDumpView* hex = frame.Bytes()->Hex();
    QCOMPARE(hex->RowCount(), std::uint64_t{5000});
    // The view has the keys: Page Down scrolls it.
    frame.activateWindow();
    // Keyboard focus is given only in an active window, so the check of the focus widget has to
    // wait for this.
    QVERIFY(QTest::qWaitForWindowActive(&frame));
    QCOMPARE(QApplication::focusWidget(), hex);
    QTest::keyClick(hex, Qt::Key_PageDown);
    QVERIFY(hex->verticalScrollBar()->value() > 0);
    // The scroll bar counts in pixels, not rows, so this puts row 2500 at the top.
    hex->verticalScrollBar()->setValue(2500 * hex->RowHeight());
    // repaint draws at once, so LastPaintedRows already tells of the new position when it is read.
    hex->viewport()->repaint();
    const auto painted = hex->LastPaintedRows();
    QVERIFY(painted.first >= 2499);
    // The rows that fit, and two for those cut at the edges. If the viewport were 340 high and a
    // row 17, the last row painted could be 2522 at most, out of 5000.
    QVERIFY(painted.second <= 2500 + hex->viewport()->height() / hex->RowHeight() + 2);
  }
};

QTEST_MAIN(PreviewsTest)
#include "test_previews.moc"
