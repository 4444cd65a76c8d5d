// The main window's layout, load order, focus rule, close button and help button.
#include "ui/frm_main.h"

#include "address/AddressIndexCache.h"
#include "platform/FileDialogs.h"
#include "platform/MessageBoxes.h"
#include "input/BoxKeyRelease.h"
#include "db/DbError.h"
#include "ui/Accessibility.h"
#include "ui/BatchWindow.h"
#include "ui/ClipField.h"
#include "ui/DataRefresh.h"
#include "ui/Decorations.h"
#include "ui/ElidedLabel.h"
#include "ui/FittedIndicatorStyle.h"
#include "ui/Fonts.h"
#include "ui/HelpWindow.h"
#include "ui/PickCombo.h"
#include "ui/ResultListModel.h"
#include "ui/ResultListView.h"
#include "ui/SearchBoxValidator.h"
#include "ui/StackedLabel.h"
#include "ui/Twips.h"
#include "ui/WrapButton.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <exception>

namespace telmaro {
namespace {

QFont gothic(qreal points) { return gothicFont(points); }

QFont proportionalGothic(qreal points) { return proportionalGothicFont(points); }

template <class W>
W* place(W* widget, const char* name, const QRect& geometry) {
  widget->setObjectName(QString::fromUtf8(name));
  widget->setGeometry(geometry);
  return widget;
}

QLabel* label(QWidget* parent, const char* name, const QString& caption, const QRect& geometry) {
  return place(new QLabel(caption, parent), name, geometry);
}

void setColour(QWidget* widget, QPalette::ColorRole role, const QColor& colour) {
  QPalette colours = widget->palette();
  colours.setColor(role, colour);
  widget->setPalette(colours);
}

// An opaque label: it paints its own background.
void makeOpaque(QLabel* label, const QColor& background) {
  setColour(label, QPalette::Window, background);
  label->setAutoFillBackground(true);
}

const QColor kWhite(0xFF, 0xFF, 0xFF);
const QColor kBlue(0x00, 0x00, 0xFF);
const QColor kBlack(0x00, 0x00, 0x00);

// Position and size in twips of Txtclip(0) .. Txtclip(12).
constexpr std::array<std::array<int, 4>, 13> kClipFields = {{
    {120, 4140, 1515, 270},   // 0 postal code, 7 half-width digits
    {120, 4410, 1515, 270},   // 1 postal code with hyphen
    {120, 4680, 1515, 270},   // 2 postal code, full-width
    {120, 4950, 1515, 270},   // 3 postal code with hyphen, full-width
    {1680, 4170, 1005, 270},  // 4 prefecture, kanji
    {2760, 4140, 7875, 270},  // 5 city and town area, kanji
    {2760, 4410, 7875, 270},  // 6 city, blank, town area, kanji
    {120, 5460, 1515, 270},   // 7 municipality code
    {1680, 4950, 1005, 270},  // 8 prefecture kana, or the business-office mark
    {2760, 4950, 7875, 270},  // 9 city and town kana, or the company name
    {2760, 5220, 7875, 270},  // 10 city, blank, town kana, or the company name's kana
    {2760, 4680, 7875, 270},  // 11 prefecture, city, town area, kanji
    {2760, 5490, 7875, 270},  // 12 prefecture, city, town area, kana
}};

// The result list's columns: header and width in twips.
struct ColumnSpec {
  const char* header;
  int widthTwips;
};
constexpr std::array<ColumnSpec, 11> kColumns = {{
    {"選択/入力順", 1200},
    {"郵便番号", 900},
    {"都道府県名", 1100},
    {"市区町村名", 2000},
    {"町域名", 2500},
    {"会社名/コメント漢字", 1800},
    {"地方自治体コード", 950},
    {"都道府県名カナ", 0},
    {"市区町村名カナ", 0},
    {"町域名カナ", 0},
    {"会社名/コメントカナ", 1000},
}};

// The detail fields in the focus order: the left column top to bottom, then the middle column,
// then the wide column.
constexpr std::array<int, 13> kClipFocusOrder = {0, 1, 2, 3, 7, 4, 8, 5, 6, 11, 9, 10, 12};

}  // namespace

frm_main::frm_main(MessageBoxes& boxes, const SettingsState& settings, const RomaTable& roma,
                   std::function<bool()> startUp, QWidget* parent)
    : QWidget(parent),
      boxes_(boxes),
      settings_(settings),
      roma_(roma),
      startUp_(std::move(startUp)) {
  installAccessibleInterfaces();
  setObjectName(QStringLiteral("frm_main"));
  setWindowTitle(QStringLiteral("TELMARO"));
  setFont(gothic(9));
  setColour(this, QPalette::Window, kWhite);
  setAutoFillBackground(true);
  resize(px(11730), px(5850));

  buildTopBand();
  buildMiddleAndBottom();
  // The window and its panels have colours of their own, whatever the system's: the texts drawn
  // straight on them are black, as a dark palette's light text would vanish there. Controls that
  // paint their own ground (boxes, buttons, the list, Label3) keep the system's colours.
  for (QWidget* onFixedGround : std::initializer_list<QWidget*>{Label6, LblKN, Label7, Label4, Label5, Label8,
                                                                LblCount, Label2}) {
    setColour(onFixedGround, QPalette::WindowText, kBlack);
  }
  setTabOrderChain();
  setUpRefresh();
  setUpCopyForms();
  setUpAccessibility();
  setUpBatch();

  Timer1 = new QTimer(this);
  Timer1->setObjectName(QStringLiteral("Timer1"));
  connect(Timer1, &QTimer::timeout, this, &frm_main::Timer1_Timer);

  windows_.opened(this);
}

frm_main::~frm_main() {
  // A help window or a batch window left open when the program ends goes with the main window.
  delete help_.data();
  delete batch_.data();
}

void frm_main::buildTopBand() {
  // The panels first, so that every control stands above them.
  Shape1 = place(new ShapePanel(QColor(0xC0, 0xFF, 0xFF), kWhite, this), "Shape1",
                 twipRect(75, 120, 6900, 1095));
  Shape2 = place(new ShapePanel(QColor(0xFF, 0xE0, 0xC0), QColor(0xFF, 0xE0, 0xC0), this),
                 "Shape2", twipRect(7500, 60, 4125, 285));
  Shape3 = place(new ShapePanel(QColor(0xFF, 0xFF, 0xC0), QColor(0xC0, 0xFF, 0xFF), this),
                 "Shape3", twipRect(7080, 360, 4575, 855));
  // Line1 runs from 7560,390 to 7560,1170, two pixels wide.
  Line1 = place(new ShapePanel(QColor(0xC0, 0xFF, 0xFF), QColor(0xC0, 0xFF, 0xFF), this),
                "Line1", QRect(px(7560) - 1, px(390), 2, px(1170 - 390)));

  Label6 = label(this, "Label6", QStringLiteral("④町域名(ローマ字入力)または郵便番号で検索"),
                 twipRect(150, 120, 3855, 225));
  makeOpaque(Label6, kWhite);

  // A long reading (an address down to its floor) keeps its beginning and its end in sight.
  LblKN = place(new ElidedLabel(this), "LblKN", twipRect(150, 450, 4455, 285));
  LblKN->setFont(proportionalGothic(9.75));

  TxtSRCH = place(new QLineEdit(this), "TxtSRCH", twipRect(150, 780, 3765, 345));
  // Keys arrive as plain letters and digits: no input method composes them.
  TxtSRCH->setAttribute(Qt::WA_InputMethodEnabled, false);
  TxtSRCH->setInputMethodHints(Qt::ImhLatinOnly | Qt::ImhNoPredictiveText |
                               Qt::ImhNoAutoUppercase);
  TxtSRCH->installEventFilter(this);
  // Typed or pasted, the text loses its controls before any pass reads it.
  TxtSRCH->setValidator(new SearchBoxValidator(TxtSRCH));

  // Created after LblKN and TxtSRCH so that, while a search runs, it covers them.
  LblWait = label(this, "LblWait", QStringLiteral("しばらくお待ちください。"),
                  twipRect(150, 330, 3765, 375));
  LblWait->setFont(gothic(15.75));
  LblWait->setAlignment(Qt::AlignCenter);
  setColour(LblWait, QPalette::WindowText, kWhite);
  makeOpaque(LblWait, QColor(0x40, 0x40, 0x40));
  LblWait->hide();
  // Offered on the wait label once a search has run a while: stops it, as Esc does.
  BtnStop = new QPushButton(QStringLiteral("中止 (Esc)"), LblWait);
  BtnStop->setObjectName(QStringLiteral("BtnStop"));
  BtnStop->setAutoDefault(false);
  BtnStop->setFocusPolicy(Qt::NoFocus);  // the focus stays where the search left it
  BtnStop->setFont(gothic(9));           // not the label's large white lettering
  BtnStop->setPalette(palette());
  BtnStop->hide();
  connect(BtnStop, &QPushButton::clicked, this, &frm_main::cancelSearch);

  BtnSERCH = place(new QPushButton(QStringLiteral("⑤検索"), this), "BtnSERCH",
                   twipRect(4080, 360, 885, 795));
  BtnSERCH->setAutoDefault(false);
  connect(BtnSERCH, &QPushButton::clicked, this, &frm_main::BtnSERCH_Click);
  // LblKN runs on under ⑤ as the window is laid out: its text stops short of the button.
  LblKN->setContentsMargins(0, 0, std::max(0, LblKN->geometry().right() + 1 - BtnSERCH->x() + px(60)), 0);

  Label7 = label(this, "Label7", QStringLiteral("⑥検索条件"), twipRect(5040, 150, 1125, 255));

  Frame1 = place(new QGroupBox(this), "Frame1", twipRect(5040, 360, 1695, 795));
  // Its ground is white whatever the system's colours, so its options are drawn in the style's
  // own light colours, circles as well as captions: a dark palette would fill the circles that
  // are not chosen, and they would look chosen.
  QPalette light = Frame1->style()->standardPalette();
  light.setColor(QPalette::Window, kWhite);
  light.setColor(QPalette::WindowText, kBlack);
  Frame1->setPalette(light);
  Frame1->setAutoFillBackground(true);
  const char* optNames[] = {"optSR0", "optSR1", "optSR2"};
  const QString optCaptions[] = {QStringLiteral("完全一致"), QStringLiteral("先頭部分一致"),
                                 QStringLiteral("部分一致")};
  // The buttons are shorter than the style's circle: it is drawn to fit them.
  auto* fitted = new FittedIndicatorStyle(Frame1);
  for (int i = 0; i < 3; ++i) {
    optSR[std::size_t(i)] = place(new QRadioButton(optCaptions[i], Frame1), optNames[i],
                                  twipRect(120, 120 + 210 * i, 1395, 195));
    optSR[std::size_t(i)]->setStyle(fitted);
  }
  optSR[1]->setChecked(true);

  Label1 = label(this, "Label1", QStringLiteral("TELMARO"), twipRect(7620, 90, 3885, 315));
  Label1->setFont(gothic(11.25));
  Label1->setAlignment(Qt::AlignCenter);
  setColour(Label1, QPalette::WindowText, kBlue);

  // Four characters standing one above the other: the label is one character wide.
  Label9 = place(new StackedLabel(QStringLiteral("任意指定"), this), "Label9",
                 twipRect(7245, 405, 195, 735));
  setColour(Label9, QPalette::WindowText, kBlue);

  Label4 = label(this, "Label4", QStringLiteral("①都道府県"), twipRect(7680, 540, 945, 225));
  cmbKEN = place(new PickCombo(this), "cmbKEN", twipRect(8790, 480, 1875, 300));
  Label5 = label(this, "Label5", QStringLiteral("②市町村"), twipRect(7680, 840, 795, 225));
  cmbCITY = place(new PickCombo(this), "cmbCITY", twipRect(8430, 810, 2235, 300));
  for (QComboBox* box : {cmbKEN, cmbCITY}) {
    // A drop-down combo of the default kind: pick from the list or type into the box.
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
  }
  connect(cmbKEN, &QComboBox::activated, this, [this](int) { cmbKEN_Click(); });

  BtnCITY = place(new WrapButton(QStringLiteral("③市町村   で検索"), this), "BtnCITY",
                  twipRect(10680, 465, 900, 630));
  BtnCITY->setAutoDefault(false);
  connect(BtnCITY, &QPushButton::clicked, this, &frm_main::BtnCITY_Click);
}

void frm_main::buildMiddleAndBottom() {
  ListView1 = place(new ResultListView(this), "ListView1", twipRect(60, 1275, 11595, 2340));
  connect(ListView1, &ResultListView::rowPicked, this, &frm_main::ListView1_ItemClick);

  Label8 = label(this, "Label8",
                 QStringLiteral("上の　一覧の行をクリックすると 下に郵便番号、住所が表示されます。"),
                 twipRect(240, 3690, 10725, 225));
  makeOpaque(Label8, kWhite);
  // In the free end of Label8's line, right-aligned under the list's right edge.
  LblCount = label(this, "LblCount", QString(), twipRect(9645, 3690, 2010, 225));
  LblCount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  connect(ListView1, &ResultListView::countChanged, LblCount, [this] { LblCount->setText(ListView1->countText()); });
  Label2 = label(this, "Label2",
                 QStringLiteral("下の　表示部分をクリックすると クリップボードにコピー（Ctrl+C)されます。"
                                "その後必要なところにペースト（Ctrl+V) してください。"),
                 twipRect(240, 3930, 11445, 195));
  makeOpaque(Label2, kWhite);

  for (int i = 0; i < 13; ++i) {
    const auto& at = kClipFields[std::size_t(i)];
    ClipField* field = new ClipField(this);
    field->setObjectName(QStringLiteral("Txtclip%1").arg(i));
    field->setGeometry(twipRect(at[0], at[1], at[2], at[3]));
    connect(field, &ClipField::clicked, this, [this, i] { Txtclip_Click(i); });
    Txtclip[std::size_t(i)] = field;
  }

  Label3 = label(this, "Label3", QStringLiteral("市町村コード"), twipRect(120, 5280, 1515, 195));
  // The system's control face, with the text colour the system gives it, light or dark.
  Label3->setBackgroundRole(QPalette::Button);
  Label3->setForegroundRole(QPalette::ButtonText);
  Label3->setAutoFillBackground(true);

  Btn説明 = place(new QPushButton(QStringLiteral("説明"), this), "Btn説明",
                  twipRect(10680, 4200, 975, 495));
  Btn説明->setAutoDefault(false);
  connect(Btn説明, &QPushButton::clicked, this, &frm_main::Btn説明_Click);

  BtnEND = place(new QPushButton(QStringLiteral("終了"), this), "BtnEND",
                 twipRect(10680, 4800, 975, 975));
  BtnEND->setAutoDefault(false);
  connect(BtnEND, &QPushButton::clicked, this, &frm_main::BtnEND_Click);
}

void frm_main::setTabOrderChain() {
  std::vector<QWidget*> chain = {TxtSRCH, BtnSERCH};
  for (int i : kClipFocusOrder) chain.push_back(Txtclip[std::size_t(i)]);
  chain.push_back(BtnEND);
  for (QRadioButton* option : optSR) chain.push_back(option);
  for (QWidget* w : std::initializer_list<QWidget*>{cmbKEN, cmbCITY, BtnCITY, Btn説明, ListView1}) {
    chain.push_back(w);
  }
  for (std::size_t i = 1; i < chain.size(); ++i) setTabOrder(chain[i - 1], chain[i]);
}

std::vector<QWidget*> frm_main::readingOrder() const {
  std::vector<QWidget*> order = {Label6, LblWait, LblKN,    TxtSRCH, BtnSERCH, Label7,   Frame1,
                                 Label1, Label9,  Label4,   cmbKEN,  Label5,   cmbCITY,  BtnCITY,
                                 ListView1, LblCount, Label8, Label2};
  for (int i : kClipFocusOrder) {
    if (i == 7) order.push_back(Label3);
    order.push_back(Txtclip[std::size_t(i)]);
  }
  order.push_back(Btn説明);
  order.push_back(BtnEND);
  return order;
}

QString frm_main::versionCaption() {
  return QStringLiteral("TELMARO    (Ver %1.%2.%3)")
      .arg(TELMARO_VERSION_MAJOR)
      .arg(TELMARO_VERSION_MINOR)
      .arg(TELMARO_VERSION_PATCH);
}

bool frm_main::Form_Load() {
  try {
    Timer1->stop();
    Label1->setText(versionCaption());
    if (startUp_()) {
      close();
      return false;
    }
    showEdition();
    ListSetup();
    F_setKEN();
    // The address engine once the window has been drawn, so that it never delays the window.
    QTimer::singleShot(0, this, [this] { warmUpAddressEngine(); });
  } catch (const DbError& error) {
    boxes_.ok(error.description);
  } catch (const std::exception& error) {
    boxes_.ok(QString::fromLocal8Bit(error.what()));
  }
  return true;
}

void frm_main::ListSetup() {
  // The view is always a report under clickable headers, and every sort it makes is ascending:
  // only the columns remain to be added.
  for (const ColumnSpec& column : kColumns) {
    ListView1->addColumn(QString::fromUtf8(column.header), column.widthTwips);
  }
}

ResultList& frm_main::resultList() { return ListView1->rows(); }

frm_説明1* frm_main::helpWindow() const { return help_.data(); }

void frm_main::closeEvent(QCloseEvent* event) {
  cancelSearch();
  QWidget::closeEvent(event);
}

void frm_main::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) Form_Activate();
}

void frm_main::Form_Activate() { TxtSRCH->setFocus(Qt::ActiveWindowFocusReason); }

void frm_main::BtnEND_Click() {
  // Later-opened windows close first; the main window, at position 0, closes last.
  const std::vector<QWidget*> windows = windows_.inOrder();
  for (std::size_t i = windows.size(); i-- > 1;) windows[i]->close();
  close();
}

void frm_main::Btn説明_Click() {
  // A help window that has been closed but not yet deleted no longer counts as open.
  if (help_.isNull() || !help_->isVisible()) {
    help_ = new frm_説明1(windows_, [this] { dataRefresh->F_Refresh(); }, [this] { openBatchWindow(); });
    help_->setCopyServices(clipboard(), boxes_);
  }
  help_->show();
  help_->raise();
  help_->activateWindow();
}

bool frm_main::eventFilter(QObject* watched, QEvent* event) {
  if (watched == TxtSRCH && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_F10 && key->modifiers() == Qt::ShiftModifier) {
      // The context menu's key where the keyboard has no menu key: the box's menu, as that key opens it.
      if (!key->isAutoRepeat()) {
        const QPoint at = TxtSRCH->inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
        QContextMenuEvent menu(QContextMenuEvent::Keyboard, at, TxtSRCH->mapToGlobal(at));
        QApplication::sendEvent(TxtSRCH, &menu);
      }
      return true;
    }
  }
  if (watched == TxtSRCH && event->type() == QEvent::KeyRelease) {
    const auto* key = static_cast<QKeyEvent*>(event);
    // A held key repeats its press but is released once.
    if (!key->isAutoRepeat()) {
      const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
      TxtSRCH_KeyUp(enter ? kKeyEnter : key->key());
    }
  }
  return QWidget::eventFilter(watched, event);
}

QString frm_main::searchKey() const {
  if (searched_ && searched_->text == TxtSRCH->text()) return searched_->key;
  return LblKN->text();
}

void frm_main::TxtSRCH_KeyUp(int keyCode) {
  // LblKN keeps what the last search showed (how an address was read, a final N committed) until
  // the text is changed: a key that only comes into the box or moves in it (Tab, an arrow)
  // leaves it.
  const bool unchanged = searched_ && searched_->text == TxtSRCH->text();
  if (keyCode != kKeyEnter && unchanged) return;
  if (!unchanged) searched_.reset();
  try {
    const SearchBoxKeyUp step = searchInputKeyUp(keyCode, TxtSRCH->text(), searchKey(), roma_, search);
    if (step.label) LblKN->setText(*step.label);
    if (step.kind == SearchBoxKeyUp::Kind::Search) F_SERTCH(step.searchText);
  } catch (const DbError& error) {
    boxes_.ok(error.description);
  } catch (const std::exception& error) {
    boxes_.ok(QString::fromLocal8Bit(error.what()));
  }
}

}  // namespace telmaro
