// The Qt runtime's tests need a QApplication before any widget exists, and no display: the
// offscreen platform is used unless the caller chose another (Xvfb, a desktop).
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <cstdlib>

namespace {

// The offscreen platform tells of every window feature it ignores (size hints, masks, raise).
QtMessageHandler previous_handler = nullptr;

void QuietMessages(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (message.startsWith(QLatin1String("This plugin does not support"))) return;
  if (previous_handler != nullptr) previous_handler(type, context, message);
}

}  // namespace

int main(int argc, char** argv) {
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QTemporaryDir runtime_dir;
  if (std::getenv("XDG_RUNTIME_DIR") == nullptr && runtime_dir.isValid()) {
    setenv("XDG_RUNTIME_DIR", runtime_dir.path().toLocal8Bit().constData(), 1);
  }
  ::testing::InitGoogleTest(&argc, argv);
  previous_handler = qInstallMessageHandler(QuietMessages);
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
