#pragma once

// The controls kit: list and picture controls built on the display list.
//
//   PagedList      items in a grid of pages that scroll horizontally; one renderer per item made
//                  by a factory; swipe or scrollToPage / nextPage / previousPage to change page;
//                  always comes to rest on a whole page ("scroll" on every move)
//   PageIndicator  one symbol per page, the current one in its own picture; a tap on a symbol
//                  selects its page ("change")
//   ScrollList     items in rows of varying height that scroll vertically; one renderer per item made
//                  by a factory as its row comes into view; drag and flick, clipped to the view
//   PickerList     a button that opens a ScrollList in a callout anchored to it; a touch outside
//                  closes it ("open", "close")
//   TabGroup       tabs of an active look and an inactive button each; a tap on an inactive button
//                  opens its tab ("change")
//   ImageLoader    a picture from a local path or a remote address over RemoteLoader; shows a
//                  placeholder until the picture has loaded, keeps it when loading fails; a
//                  download still running when the loader is disposed never reaches it
//   TextInput      one line of plain text typed or pasted from the keyboard, with a caret, a focus
//                  taken by a tap and left by a tap elsewhere, and a limit in characters; or, in
//                  its multi-line mode, lines with their breaks, wrapped at the box and scrolled
//   ToggleSwitch   a track with a thumb at its left (off) or right (on) end; a tap flips it
//                  ("change"); a disabled switch takes no taps

#include "engine/ui/ImageLoader.h"
#include "engine/ui/PageIndicator.h"
#include "engine/ui/PagedList.h"
#include "engine/ui/PickerList.h"
#include "engine/ui/ScrollList.h"
#include "engine/ui/TabGroup.h"
#include "engine/ui/TextInput.h"
#include "engine/ui/ToggleSwitch.h"
