#pragma once
// The converter from the authoring text (Plot.xml) to the plot data: a pure function of the text
// and the character table.
//
// Stable ids: an item keeps its plot id for good once it has one, so saves and translations that
// name a line find it after the author inserts or removes lines elsewhere. An item without a
// TargetId is given one: in a chapter where no item has an id of the converter's form "cN-pK"
// yet, its position ("c3-p5" for the fifth item: the numbering earlier games used); in a chapter
// that has such ids, the next number after the chapter's highest. StampPlotIds writes those ids
// into the authoring text, so they stay with their lines from then on.
#include <optional>
#include <string>
#include <string_view>

#include "game/model/characters.h"
#include "game/model/plot_data.h"
#include "game/model/plot_text.h"

namespace GameData::Scripts::Model {

/// The plot data of the text: chapters with Id and Title copied, items with their stable ids
/// (see the file comment), each chained to the next unless it names its own ToId or is an option
/// (whose own next id is "o-null"); the last item without a ToId keeps "null". A dialogue line
/// without PicPath gets the default portrait of its speaker's sex in the table ("女" for Sex "0",
/// else "男"; "男" without a table).
PlotData ConvertPlotText(const PlotText& text, const Characters* table);

/// The ids the converter gives the items of one chapter, in item order.
std::vector<std::string> StableIds(const ChapterText& chapter);

/// The authoring text with a TargetId attribute added to every Plot element that lacks one (the
/// id ConvertPlotText gives it), the rest of the text byte for byte as it was; the same text when
/// every item has its id. Nothing, with *error set, when the text is not XML.
std::optional<std::string> StampPlotIds(std::string_view xmlText, std::string* error);

}  // namespace GameData::Scripts::Model
