// The shared resources and the two custom controls: texts, images, fonts, hover and list drawing.
#include <QCursor>
#include <QFontDatabase>
#include <QFontInfo>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QStandardItemModel>
#include <QTest>

#include "gui_test_support.h"
#include "ui/help_window.h"
#include "ui/hover_button.h"
#include "ui/tx_list_ctrl.h"
#include "ui/ui_resources.h"

using namespace velmora::ui;

namespace {

// The found-row marker as a found-data model would give it.
class FoundModel : public QStandardItemModel {
 public:
  // No row has index -1, so until a test sets this field the role answers false everywhere.
  // Changing it sends no dataChanged signal, so the view has to be refreshed by hand.
  int foundRow = -1;
  QVariant data(const QModelIndex& index, int role) const override {
    // Only the row is compared, so the answer is the same in each column of the found row. The
    // test comes before the base call because the base class would look the role up in the stored
    // items, where nobody put it.
    if (role == kLastFoundRole) return index.row() == foundRow;
    return QStandardItemModel::data(index, role);
  }
};

}  // namespace

// QtTest calls the private slots one after another. Each slot builds its own widgets on the stack,
// so none depends on what another left behind.
class TestCustomControls : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QCursor::setPos(5000, 5000); }  // no row or button under the mouse

  void formatsPlaceholders() {
    QCOMPARE(UiString(150), QStringLiteral("Velmora Undelete"));
    QCOMPARE(UiFormat(230, 17), QStringLiteral("Total File(s)      : [17]"));
    QCOMPARE(UiFormat(202, QStringLiteral("scanning")),
             QStringLiteral("Do you want to stop the scanning process?"));
    QVERIFY(UiFormat(253, 2).contains(QStringLiteral("Found 2 logical drive(s).")));
    // Arguments are picked by number, not by position, and a type such as !d! after the number is
    // swallowed. A number without an argument stays as written: with "a" and "b", %2 gives b,
    // %1!d! gives a and %3 is kept.
    QCOMPARE(UiFormatText(QStringLiteral("%2 and %1!d!, %3"),
                          {QStringLiteral("a"), QStringLiteral("b")}),
             QStringLiteral("b and a, %3"));
  }

  void drawsEveryImage() {
    for (int i = 0; i < 6; ++i)
      QVERIFY2(!ItemIcon(i).pixmap(16, 16).isNull(), qPrintable(QString::number(i)));
    // The first index past the six icons gives a null icon, so a caller can test for it with
    // isNull().
    QVERIFY(ItemIcon(6).isNull());
    for (int i = 0; i < 4; ++i)
      QCOMPARE(CheckImage(i).deviceIndependentSize().toSize(), QSize(13, 13));
    // The ticked box differs from the empty one.
    QVERIFY(CheckImage(1).toImage() != CheckImage(3).toImage());
    for (const char* name : {"pause", "resume", "stop", "save", "exit", "back", "next", "refresh",
                             "open", "search", "ok", "cancel", "lost_partitions"})
      QCOMPARE(ButtonImage(QString::fromLatin1(name)).deviceIndependentSize().toSize(),
               QSize(24, 24));
    // A strip holds three 24 pixel images side by side, 3 * 24 = 72. The hover button shows one
    // third of it at a time.
    for (const char* name : {"help_strip", "find_strip", "find_next_strip", "close_strip"})
      QCOMPARE(ButtonImage(QString::fromLatin1(name)).deviceIndependentSize().toSize(),
               QSize(72, 24));
    QCOMPARE(ButtonImage(QStringLiteral("banner")).deviceIndependentSize().toSize(),
             QSize(650, 64));
    QCOMPARE(ButtonImage(QStringLiteral("drive_banner")).deviceIndependentSize().toSize(),
             QSize(304, 92));
    QCOMPARE(ButtonImage(QStringLiteral("preview")).deviceIndependentSize().toSize(),
             QSize(16, 16));
    // An unknown name comes back as a null pixmap rather than as a substitute image, which is what
    // makes the size checks above able to catch a missing one.
    QVERIFY(ButtonImage(QStringLiteral("no_such_image")).isNull());
    QVERIFY(!AppIcon().pixmap(48, 48).isNull());
    QVERIFY(!ComputerIcon().isNull() && !DiskIcon().isNull());

    // Every image on one sheet, at its own size and magnified, for a reviewer to look at.
    QWidget sheet;
    sheet.setFixedSize(560, 420);
    sheet.setAutoFillBackground(true);
    QList<QPixmap> images;
    for (int i = 0; i < 6; ++i) images << ItemIcon(i).pixmap(16, 16);
    images << ComputerIcon().pixmap(16, 16) << DiskIcon().pixmap(16, 16);
    for (int i = 0; i < 4; ++i) images << CheckImage(i);
    for (const char* name : {"pause", "resume", "stop", "save", "exit", "back", "next", "refresh",
                             "open", "search", "ok", "cancel", "lost_partitions", "help_strip",
                             "find_strip", "find_next_strip", "close_strip", "preview"})
      images << ButtonImage(QString::fromLatin1(name));
    QPixmap canvas(sheet.size());
    // A new QPixmap has undefined contents, so it is filled before anything is drawn on it.
    canvas.fill(Qt::white);
    {
      // The block ends the painter before the canvas is handed to the label, since a pixmap must
      // not be used elsewhere while a painter is active on it.
      QPainter painter(&canvas);
      int x = 8, y = 8;
      for (const QPixmap& image : images) {
        const QSize big = image.size() * 2;
        // A row ends 8 pixels before the right edge, at 552. A 24 pixel button is drawn 48 high,
        // so the step of 56 leaves 8 pixels between rows.
        if (x + big.width() > canvas.width() - 8) {
          x = 8;
          y += 56;
        }
        painter.drawPixmap(QRect(QPoint(x, y), big), image);
        x += big.width() + 10;
      }
      // Here y is still the top of the last row, so adding 60 puts the large images below its
      // magnified ones.
      painter.drawPixmap(8, y + 60, AppIcon().pixmap(64, 64));
      painter.drawPixmap(80, y + 60, ButtonImage(QStringLiteral("drive_banner")));
    }
    // The label is declared after its parent and so destroyed first, which takes it off the sheet
    // before the sheet deletes its children.
    QLabel label(&sheet);
    label.setPixmap(canvas);
    label.resize(canvas.size());
    velmora::test::SaveScreenshot(&sheet, QStringLiteral("controls_image_sheet"));
  }

  void fontsFallBackToTheirKind() {
    const QFont batang = UiFont(QStringLiteral("Batang"), 14, true);
    QCOMPARE(batang.pixelSize(), 14);
    QVERIFY(batang.bold());
    // QFontInfo describes the font the system really chose, while the QFont only repeats the
    // family that was asked for.
    QVERIFY(QFontDatabase::hasFamily(QFontInfo(batang).family()));
    const QFont courier = UiFont(QStringLiteral("Courier New"), 13);
    // Whatever replaces Courier New must keep its columns aligned, so the pitch is checked and not
    // the family name.
    QVERIFY(QFontInfo(courier).fixedPitch());
    QVERIFY(
        QFontDatabase::hasFamily(QFontInfo(UiFont(QStringLiteral("Arial"), 22, true)).family()));
    // A family nobody installs still gives an installed one.
    QVERIFY(
        QFontDatabase::hasFamily(QFontInfo(UiFont(QStringLiteral("No Such Face"), 12)).family()));
    // The exact substitute can be checked only where Batang is missing and DejaVu Serif is
    // installed; elsewhere this step is skipped.
    if (!QFontDatabase::hasFamily(QStringLiteral("Batang")) &&
        QFontDatabase::hasFamily(QStringLiteral("DejaVu Serif")))
      QCOMPARE(QFontInfo(batang).family(), QStringLiteral("DejaVu Serif"));
  }

  void hoverButtonShowsItsThreeImages() {
    // Three images of 37 by 37: the button has to take a third of the width, 111 / 3 = 37, and the
    // full height.
    QPixmap strip(111, 37);
    strip.fill(Qt::white);
    CHoverButton button;
    button.move(5, 7);
    button.LoadBitmap(strip);
    QCOMPARE(button.size(), QSize(37, 37));
    // Loading an image resizes the button but must leave it where it was moved to.
    QCOMPARE(button.pos(), QPoint(5, 7));

    button.LoadBitmap(QStringLiteral("help_strip"));
    button.SetToolTipText(UiString(160));
    QCOMPARE(button.toolTip(), QStringLiteral("Help"));
    QCOMPARE(button.accessibleName(), QStringLiteral("Help"));
    button.show();
    QVERIFY(QTest::qWaitForWindowExposed(&button));
    // Enter and leave are sent by hand so that the result does not hang on the real mouse. The
    // leave comes first in case the window opened under the pointer.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&button, &leave);
    QCOMPARE(button.ShownImage(), 0);
    QEnterEvent enter(QPointF(3, 3), QPointF(3, 3), QPointF(3, 3));
    QApplication::sendEvent(&button, &enter);
    QCOMPARE(button.ShownImage(), 1);
    QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(button.ShownImage(), 2);  // pressed wins over hover
    QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(button.ShownImage(), 1);
    // No leave event has been sent yet, so the button is still hovered here: disabled has to win
    // over hover.
    button.setEnabled(false);
    QCOMPARE(button.ShownImage(), 0);
    button.setEnabled(true);
    QApplication::sendEvent(&button, &leave);
    QCOMPARE(button.ShownImage(), 0);
    // Each state draws its own part of the strip.
    const QImage normal = button.grab().toImage();
    // Nothing but the hover state changes between the two grabs, so a difference can come only
    // from another part of the strip.
    QApplication::sendEvent(&button, &enter);
    QVERIFY(button.grab().toImage() != normal);
  }

  void listBandsRowsAndMarksTheFoundItem() {
    FoundModel model;
    model.setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("Size")});
    // The model takes ownership of the items it is given, so they are not deleted here.
    for (int i = 0; i < 4; ++i)
      model.appendRow({new QStandardItem(QStringLiteral("file%1.txt").arg(i)),
                       new QStandardItem(QStringLiteral("1 KB"))});
    CTXListCtrl list;
    list.setModel(&model);
    list.resize(300, 200);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    list.selectionModel()->clear();  // the selection has colours of its own
    // Reads one pixel near the right edge of the second column, at half the row's height. The
    // viewport is grabbed anew at each call, so the result reflects the latest state of the model.
    const auto colourAt = [&](int row) {
      const QRect rect = list.visualRect(model.index(row, 1));
      // The picture holds device pixels: twice as many at a scale of 2.
      const QImage image = list.viewport()->grab().toImage();
      const qreal ratio = image.devicePixelRatio();
      return image.pixelColor((QPointF(rect.right() - 3, rect.center().y()) * ratio).toPoint());
    };
    QCOMPARE(colourAt(0), QColor(232, 232, 244));
    QCOMPARE(colourAt(1), QColor(Qt::white));
    QCOMPARE(colourAt(2), QColor(232, 232, 244));
    model.foundRow = 1;
    list.RefreshLastFound();
    // The found colour replaces the band colour: row 1 was white before. Rows 0 and 3 keep their
    // bands, so just the one row is marked.
    QCOMPARE(colourAt(1), QColor(140, 140, 140));
    QCOMPARE(colourAt(0), QColor(232, 232, 244));
    QCOMPARE(colourAt(3), QColor(Qt::white));
    velmora::test::SaveScreenshot(&list, QStringLiteral("controls_list_found_row"));
  }

  void emptyListDrawsItsText() {
    QStandardItemModel model;
    model.setHorizontalHeaderLabels({QStringLiteral("Name")});
    CTXListCtrl list;
    list.setModel(&model);
    list.resize(400, 200);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    // This grab has to come before SetEmptyText, as it is the reference for a list without rows
    // and without a text.
    const QImage blank = list.viewport()->grab().toImage();
    list.SetEmptyText(UiString(175));
    const QImage withText = list.viewport()->grab().toImage();
    // Without a text: nothing but the window colour.
    const QColor base = list.palette().color(QPalette::Base);
    for (int y = 0; y < blank.height(); ++y)
      for (int x = 0; x < blank.width(); ++x) QCOMPARE(blank.pixelColor(x, y), base);
    // With one: written on one line, centred in the area below the header.
    QRect written;
    // Uniting each pixel that differs from the background gives the bounding box of the text. The
    // rectangle starts null, and uniting a null rectangle with another yields the other one.
    for (int y = 0; y < withText.height(); ++y)
      for (int x = 0; x < withText.width(); ++x)
        if (withText.pixelColor(x, y) != base) written |= QRect(x, y, 1, 1);
    QVERIFY(!written.isEmpty());
    const qreal ratio = withText.devicePixelRatio();  // device pixels per layout pixel
    // The limits are in layout pixels and are multiplied by the ratio, because the image is in
    // device pixels: at a scale of 2 the text may be up to 48 high.
    QVERIFY(written.height() < 24 * ratio);
    QVERIFY(qAbs(written.center().x() - withText.rect().center().x()) <= 3 * ratio);
    QVERIFY(qAbs(written.center().y() - withText.rect().center().y()) <= 4 * ratio);
    velmora::test::SaveScreenshot(&list, QStringLiteral("controls_list_empty"));
  }

  void helpOpensKnownTopicsOnly() {
    QWidget page;
    page.show();
    QVERIFY(CHelpWindow::ShowTopic(&page, QStringLiteral("no_such_topic.htm")) == nullptr);
    // The topic is accepted with the "::/" prefix in front of its file name, while the unknown
    // name above gives null.
    CHelpWindow* help = CHelpWindow::ShowTopic(&page, QStringLiteral("::/undeleteselectdisk.htm"));
    QVERIFY(help != nullptr);
    QVERIFY(help->isVisible());
    QVERIFY(CHelpWindow::ShowTopic(&page, {}) == help);  // the same window, another topic
  }
};

// Generates main() with an application object and runs the slots. The .moc include below is needed
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestCustomControls)
#include "test_custom_controls.moc"
