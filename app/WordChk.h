#pragma once
// The word-check option: 1 selects word-check mode of the conversion (Converter.h), every other
// value whole-text mode. The frame (CMainFrame) loads it from the profile when it is constructed;
// every conversion of the window reads it.
extern int g_nWordChk;
