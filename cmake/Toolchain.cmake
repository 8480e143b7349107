# What the toolchain offers to build faster; shared by the station's build and the
# fuzz build below tests/fuzz.

# ccache, told that precompiled headers and their force-include are safe to cache.
find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  set(CMAKE_CXX_COMPILER_LAUNCHER ${CMAKE_COMMAND} -E env
      CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
      ${CCACHE_PROGRAM})
endif()

# The fastest linker the system has: linking the test programs is a large part of a
# build, and the linkers below link the same programs many times faster than ld.bfd.
include(CheckLinkerFlag)
foreach(ld mold lld)
  check_linker_flag(CXX -fuse-ld=${ld} PORTAVO_LINKER_${ld})
  if(PORTAVO_LINKER_${ld})
    add_link_options(-fuse-ld=${ld})
    break()
  endif()
endforeach()

# The Qt and standard headers nearly every file includes, compiled once per build and
# reused by every target with the same flags (portavo_pch below).
set(PORTAVO_PCH_HEADERS
  <QtCore/QString> <QtCore/QStringList> <QtCore/QByteArray> <QtCore/QVariant> <QtCore/QObject>
  <QtCore/QPointer> <QtCore/QTimer> <QtCore/QThread> <QtCore/QDir> <QtCore/QFile>
  <QtCore/QFileInfo> <QtCore/QDateTime> <QtCore/QCoreApplication> <QtCore/QRegularExpression>
  <QtCore/QElapsedTimer> <QtCore/QTemporaryDir>
  <QtGui/QPainter> <QtGui/QKeyEvent> <QtGui/QMouseEvent> <QtGui/QFontMetrics> <QtGui/QImage>
  <QtGui/QAction> <QtGui/QGuiApplication> <QtGui/QScreen>
  <QtWidgets/QApplication> <QtWidgets/QWidget> <QtWidgets/QLabel> <QtWidgets/QPushButton>
  <QtWidgets/QLineEdit> <QtWidgets/QToolButton> <QtWidgets/QVBoxLayout> <QtWidgets/QHBoxLayout>
  <QtWidgets/QGridLayout> <QtWidgets/QCheckBox> <QtWidgets/QComboBox> <QtWidgets/QMenu>
  <QtWidgets/QProgressBar> <QtWidgets/QListWidget> <QtWidgets/QTreeWidget> <QtWidgets/QTabWidget>
  <QtWidgets/QGroupBox> <QtWidgets/QDialog> <QtWidgets/QScrollBar> <QtWidgets/QStyle>
  <QtWidgets/QFrame> <QtWidgets/QFileDialog>
  <algorithm> <array> <cstdint> <functional> <map> <memory> <mutex> <vector>)
