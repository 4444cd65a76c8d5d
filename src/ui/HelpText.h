// The help window's text, one entry per list line, in the order the lines are added.
#pragma once

#include <QStringView>

#include <span>
#include <vector>

namespace telmaro {

// The 89 help lines. The text is laid out for a fixed-pitch font in which a full-width character
// is two half-width columns wide: only then do its colons and indentation line up.
std::span<const QStringView> helpLines();

// The section shown after them, in the same layout and within the same width: what the search
// box takes, the data refresh and what the window's title shows, part after part.
std::vector<QStringView> guideLines();

}  // namespace telmaro
