#pragma once
// Which scroll bar a scroll event is about.
enum TScrollBarKind { sbHorizontal, sbVertical };
