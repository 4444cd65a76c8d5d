// The help window's text, one entry per list line, in the order the lines are added.
#pragma once

#include <QStringView>

#include <span>

namespace telmaro {

// The 89 help lines. The text is laid out for a fixed-pitch font in which a full-width character
// is two half-width columns wide: only then do its colons and indentation line up.
std::span<const QStringView> helpLines();

}  // namespace telmaro
