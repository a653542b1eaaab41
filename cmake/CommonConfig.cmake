# Compiler settings shared by every target of the project, on one interface target.
add_library(tessra_flags INTERFACE)
target_compile_options(tessra_flags INTERFACE -Wall -Wextra)
target_compile_definitions(tessra_flags INTERFACE
  QT_NO_CAST_TO_ASCII
  QT_NO_CAST_FROM_BYTEARRAY
  QT_NO_URL_CAST_FROM_STRING
  QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
  QT_NO_FOREACH)
