// Engine base classes the codec classes build on.
#pragma once

#include "base/CBaseInst.h"
#include "base/CBaseObject.h"
#include "base/CObjectList.h"
#include "os/qmaOS.h"
#include "io/CFileIO.h"
#include "io/CIORead.h"
#include "qmaCoreApi.h"
