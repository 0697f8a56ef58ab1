/*
 * Builds and runs the modal help dialog. The constructor lays out the introduction box and covers
 * it with the help picture when a bitmap loads from the temporary folder. It then adds the four
 * coloured strips, the clickable captions and the content box with currentTab_'s text. ChooseTab
 * swaps the content and recolours the captions. Texts arrive as GBK with CR LF and are shown with
 * LF; GbkText restores the CR LF. A button placed outside the window takes the focus when the
 * dialog shows.
 */
#include "shell/help_window.h"

#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPixmap>

#include <functional>

#include "platform/file_system.h"
#include "shell/help_picture.h"
#include "ui/qt_text.h"
#include "ui/tool_window.h"

namespace htonal {
namespace {

// Left edges of the four tabs, 104 pixels apart, which is also the width of each strip and
// caption.
constexpr std::array<int, kHelpTabCount> kTabX = {12, 116, 220, 324};
// One shade per tab, deepening from the first to the fourth. The chosen tab's caption takes
// kBoxColour instead, so that it matches the content box below it.
const std::array<QColor, kHelpTabCount> kTabShades = {QColor(255, 213, 213), QColor(255, 191, 191),
                                                      QColor(255, 170, 170), QColor(255, 149, 149)};
const QColor kBoxColour(160, 255, 255);
// A bitmap larger than this is no help picture.
constexpr std::size_t kMaxPictureBytes = 16u << 20;

// Sets both the Window and Base roles so that labels and text boxes alike take the colour, with
// blue text. autoFillBackground makes a label paint its background at all.
void Paint(QWidget* w, QColor background) {
  QPalette pal = w->palette();
  pal.setColor(QPalette::Window, background);
  pal.setColor(QPalette::Base, background);
  pal.setColor(QPalette::WindowText, Qt::blue);
  pal.setColor(QPalette::Text, Qt::blue);
  w->setPalette(pal);
  w->setAutoFillBackground(true);
}

// A tab caption acts as soon as the left button goes down on it.
class CaptionLabel : public QLabel {
 public:
  CaptionLabel(const QString& text, QWidget* parent, std::function<void()> action)
      : QLabel(text, parent), action_(std::move(action)) {}

 protected:
  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton) action_();
  }

 private:
  std::function<void()> action_;
};

// The stored texts use CR LF; the box gets LF, and GbkText puts CR LF back.
QString ShownText(const std::string& gbk) { return Q(gbk).replace(QStringLiteral("\r\n"), QStringLiteral("\n")); }

std::string GbkText(const QPlainTextEdit* box) {
  return FromQ(box->toPlainText().replace(QChar('\n'), QStringLiteral("\r\n")));
}

}  // namespace

HelpWindow::HelpWindow(const AppContext& app) : QDialog(nullptr) {
  setWindowTitle(QStringLiteral("帮助"));
  setFixedSize(440, 290);
  PaintToolWindow(this);
  CentreOnScreen(this);

  // The introduction box has no scroll bars, so text below its 80 pixels is not shown.
  intro_ = TextBox({12, 12, 416, 80}, HelpIntroText(), Qt::ScrollBarAlwaysOff);
  // Called after intro_ exists, because the picture label is made a child of it.
  ShowPictureIfThere(app.paths.tempPath);
  // The strips first, so the captions lie above them.
  for (int i = 0; i < kHelpTabCount; ++i) {
    strips_[i] = new QLabel(this);
    strips_[i]->setGeometry(kTabX[i], 92, 104, 24);
    Paint(strips_[i], kTabShades[i]);
  }
  for (int i = 0; i < kHelpTabCount; ++i) {
    const int tab = i + 1;
    captions_[i] = new CaptionLabel(Q(HelpTabCaption(tab)), this, [this, tab] { ChooseTab(tab); });
    captions_[i]->setGeometry(kTabX[i], 94, 104, 22);
    captions_[i]->setAlignment(Qt::AlignCenter);
  }
  // currentTab_ is still 1 here, so the window opens on the first tab's text.
  content_ = TextBox({12, 116, 416, 160}, HelpTabText(currentTab_), Qt::ScrollBarAsNeeded);
  ColourCaptions();

  // Never seen: it only gives the focus a place away from the text boxes.
  focusHolder_ = new QPushButton(QStringLiteral("确定"), this);
  // The geometry puts the button outside the dialog's area.
  focusHolder_->setGeometry(-100, -100, 60, 24);
  // Keeps the button from becoming the dialog's default button when it has the focus, so Enter
  // does not press it.
  focusHolder_->setAutoDefault(false);
}

QPlainTextEdit* HelpWindow::TextBox(QRect box, const std::string& gbk, Qt::ScrollBarPolicy scrolling) {
  auto* edit = new QPlainTextEdit(this);
  edit->setGeometry(box);
  edit->setReadOnly(true);
  edit->setFont(SongFont(16));
  edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  edit->setVerticalScrollBarPolicy(scrolling);
  Paint(edit, kBoxColour);
  edit->setPlainText(ShownText(gbk));
  return edit;
}

void HelpWindow::ShowPictureIfThere(const std::string& tempPath) {
  // Only a real bitmap file counts; anything else leaves the introduction.
  if (tempPath.empty()) return;
  // Read with the kMaxPictureBytes (16 MiB) limit. Without bytes, or with bytes that do not load
  // as BMP, no label is made and picture_ stays nullptr.
  std::optional<std::string> bytes = ReadFileBytes(HelpPicturePath(tempPath), kMaxPictureBytes);
  QImage image;
  if (!bytes || !image.loadFromData(reinterpret_cast<const uchar*>(bytes->data()), static_cast<int>(bytes->size()),
                                    "BMP")) {
    return;
  }
  // A child of intro_ scaled to the box's whole 416 by 80 area, so it covers the introduction
  // text.
  picture_ = new QLabel(intro_);
  picture_->setGeometry(0, 0, 416, 80);
  picture_->setScaledContents(true);
  picture_->setPixmap(QPixmap::fromImage(image));
}

void HelpWindow::ChooseTab(int tab) {
  // Choosing the tab already shown, or a number outside 1..4, does nothing.
  if (tab == currentTab_ || tab < 1 || tab > kHelpTabCount) return;
  currentTab_ = tab;
  content_->setPlainText(ShownText(HelpTabText(tab)));
  ColourCaptions();
}

void HelpWindow::ColourCaptions() {
  for (int i = 0; i < kHelpTabCount; ++i) {
    // The chosen tab's caption takes the box colour and the others take their own shade.
    Paint(captions_[i], i + 1 == currentTab_ ? kBoxColour : kTabShades[i]);
    captions_[i]->update();
  }
}

std::string HelpWindow::IntroTextGbk() const { return GbkText(intro_); }

std::string HelpWindow::ContentTextGbk() const { return GbkText(content_); }

void HelpWindow::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Runs after the base class has shown the dialog, so the hidden button ends up with the focus.
  focusHolder_->setFocus();
}

// Esc closes on its release, not on its press (which the dialog would take).
void HelpWindow::keyPressEvent(QKeyEvent* event) {
  if (event->key() != Qt::Key_Escape) QDialog::keyPressEvent(event);
}

void HelpWindow::keyReleaseEvent(QKeyEvent* event) {
  // Auto-repeated releases are passed to QDialog, so holding Esc closes the dialog once.
  if (event->key() == Qt::Key_Escape && !event->isAutoRepeat()) {
    reject();
    return;
  }
  QDialog::keyReleaseEvent(event);
}

void RunHelpWindow(AppContext& app, QWidget* owner, HelpWindow& window) {
  // Declared first, so the guard lives across the whole exec() call.
  ToolWindowGuard guard(app, owner);
  // The dialog has no parent, so it takes the owner's icon here; with no owner it keeps its own.
  if (owner != nullptr) window.setWindowIcon(owner->windowIcon());
  window.exec();
}

void RunHelpWindow(AppContext& app, QWidget* owner) {
  HelpWindow window(app);
  RunHelpWindow(app, owner, window);
}

}  // namespace htonal
