/*
 * Finds an image file by name and reads it with QImageReader. A relative name, with backslashes
 * made into slashes, is tried in turn in the current folder, then ORDILAN_ASSETS, then asset
 * folders around the program's own folder, then ORDILAN_SOURCE_DIR/assets. The first regular file
 * found wins.
 */
#include "ui/qt/image_loader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QStringList>

#include "ui/qt/ansi_text.h"

namespace ordilan::qt {
namespace {

QStringList SearchFolders() {
  QStringList folders{QDir::currentPath()};
  QString assets = qEnvironmentVariable("ORDILAN_ASSETS");
  if (!assets.isEmpty()) folders << assets;
  QString program = QCoreApplication::applicationDirPath();
  if (!program.isEmpty()) {
    folders << program + QStringLiteral("/assets") << program + QStringLiteral("/../assets")
            << program + QStringLiteral("/../../assets")
            << program + QStringLiteral("/../share/ordilan/assets");
  }
  QString source = qEnvironmentVariable("ORDILAN_SOURCE_DIR");
  if (!source.isEmpty()) folders << source + QStringLiteral("/assets");
  return folders;
}

}  // namespace

QString FindImageFile(std::string_view name) {
  QString file = AnsiToQString(name).trimmed();
  if (file.isEmpty()) return {};
  file.replace(QLatin1Char('\\'), QLatin1Char('/'));
  // An absolute path is not searched: it is returned as given whenever something exists there.
  if (QFileInfo(file).isAbsolute()) return QFileInfo::exists(file) ? file : QString();
  for (const QString& folder : SearchFolders()) {
    QString candidate = QDir(folder).filePath(file);
    if (QFileInfo(candidate).isFile()) return QFileInfo(candidate).canonicalFilePath();
  }
  return {};
}

QImage LoadImage(std::string_view name) {
  QString file = FindImageFile(name);
  if (file.isEmpty()) return {};
  QImageReader reader(file);
  // Applies the orientation stored in the image file, such as an EXIF rotation.
  reader.setAutoTransform(true);
  return reader.read();
}

}  // namespace ordilan::qt
