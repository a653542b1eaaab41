#pragma once

#include "images/ImageTarget.h"

#include <QStringList>
#include <QTextStream>

// The scale facts the image commands take as options, standing in for a capability read:
// --class 1024|5120|nolimit, --kind LS|LP|LB, --message-class 0..3, --message-count N,
// --name-width N, --font-type N, --firmware N (the firmware number), --label-flag 0|1 (the first
// label flag). Takes the options it knows out of arguments; false (with a
// message on err) for a bad value.
bool takeImageTargetOptions(QStringList& arguments, ImageTarget& target, QTextStream& err);

// Takes "OPTION VALUE" or "OPTION=VALUE" out of arguments: present tells whether it was there;
// false when the option has no value.
bool takeOptionValue(QStringList& arguments, const QString& option, QString& value, bool& present);
