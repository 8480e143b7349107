#pragma once
// Horizontal alignment of a control's caption.
enum TAlignment { taLeftJustify, taRightJustify, taCenter };
