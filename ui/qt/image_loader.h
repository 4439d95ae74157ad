#pragma once
// Pictures named by definitions (the skin, logos) are read through Qt's image readers: PNG, BMP,
// GIF, JPEG, ICO and whatever else the installed plugins read. A relative name is looked up in
// the working directory, then in $ORDILAN_ASSETS, then in the assets folders beside the program.
#include <QImage>
#include <QString>
#include <string_view>

namespace ordilan::qt {

// The file a picture name stands for; empty when none is found.
QString FindImageFile(std::string_view name);
// The picture, or a null image when it is missing or unreadable.
QImage LoadImage(std::string_view name);

}  // namespace ordilan::qt
