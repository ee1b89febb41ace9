// Headers every test program pulls in, compiled once and reused by every test program.
#pragma once

#include "LibraryPch.h"

#include <thread>

#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QWidget>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
