// The precompiled header of the test programs: the libraries' one, GoogleTest and
// Qt Test.
#pragma once

#include "Library.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>
