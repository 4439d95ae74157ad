#pragma once
// The bus-error guard behind CopyFromView (file.h): mapped views are copied under it.
namespace ordilan::os {

// Installs, once per process, the handler that ends a guarded copy from a view whose file was cut.
// False when the system refused it: views must then not be given out.
bool InstallViewGuard();

}  // namespace ordilan::os
