// SPDX-License-Identifier: MIT
// The splitter on lines of keymapped Thai mixed with real ASCII. Each row gives the
// line as its bytes stand and the text it must become, in UTF-8: the Thai runs
// converted, everything else as it was. The keymapped forms below were typed from the
// keyboard of the keymapped font (ก at d, า at k, ใ at '.', the full stop at '*').
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "mixed/splitter.h"
#include "mixed/weights.h"
#include "support/hex.h"
#include "tisconv/byte_tables.h"

namespace {

mixed::Splitter& SharedSplitter() {
  static mixed::Splitter splitter;
  return splitter;
}

// The line with its Thai runs converted to UTF-8 and every other byte copied.
std::string Converted(mixed::Splitter& splitter, const std::string& line) {
  std::vector<mixed::Run> runs;
  splitter.Split(line, runs);
  std::string out;
  std::size_t at = 0;
  for (const auto& r : runs) {
    EXPECT_LE(at, r.begin) << "runs out of order";
    EXPECT_LT(r.begin, r.end) << "empty run";
    out.append(line, at, r.begin - at);
    for (std::size_t i = r.begin; i < r.end; ++i) {
      const auto c = static_cast<unsigned char>(line[i]);
      EXPECT_TRUE(c > 0x20 && c < 0x7F) << "a run holds " << test_support::Hex(line.substr(i, 1));
      if (!r.thai) {
        out.push_back(line[i]);
        continue;
      }
      const auto& e = tisconv::kKeymapToUtf8[c];
      out.append(reinterpret_cast<const char*>(e.bytes.data()), e.length);
    }
    at = r.end;
  }
  return out.append(line, at, std::string::npos);
}

struct Case {
  const char* name;
  const char* line;      // keymapped Thai and real ASCII
  const char* expected;  // UTF-8
};

const Case kCases[] = {
    // Whole lines of one kind.
    {"ThaiSentence", "dki9yh:8jk.oit@@", "การตั้งค่าในระบบ"},
    {"EnglishSentence", "For example, if you distribute copies of the library",
     "For example, if you distribute copies of the library"},
    {"EnglishInCapitals", "THE SOFTWARE IS PROVIDED AS IS", "THE SOFTWARE IS PROVIDED AS IS"},
    // Latin names and words inside Thai, and Thai inside English.
    {"BrandInThai", "dki9yh:8jk Firefox .oit@@", "การตั้งค่า Firefox ในระบบ"},
    {"AbbreviationInThai", "gxbf VPN lesiy@Fxicdi,", "เปิด VPN สำหรับโปรแกรม"},
    {"ThaiWordInEnglish", "the word 4kKkwmp means Thai", "the word ภาษาไทย means Thai"},
    // Numbers, dates, URLs, e-mail addresses and file names stay ASCII; the Thai
    // around them is still Thai.
    {"NumberBetweenThai", "ik8k 1,250 @km", "ราคา 1,250 บาท"},
    {"DateAfterThai", ";yomuj 25/12/2024", "วันที่ 25/12/2024"},
    {"UrlAfterThaiAndColon", "g;H@w+9N: https://www.example.com/page", "เว็บไซต์: https://www.example.com/page"},
    {"EmailAfterThai", "9bf9jv somchai@example.co.th", "ติดต่อ somchai@example.co.th"},
    {"FileNameAfterThai", "gxbfwa[N readme.txt", "เปิดไฟล์ readme.txt"},
    // Keymapped Thai that has the shape of an e-mail address (บ at @, ใ at the full
    // stop) but keeps the Thai rules is still read as Thai.
    {"ThaiInTheShapeOfAnEmail", "xbfdyhogonhvsk@osohk.fq", "ปิดกั้นเนื้อหาบนหน้าใดๆ"},
    // The keymapped signs: the full stop at '*', parentheses at Z and X, ๆ at q alone.
    {"KeymappedFullStop", "gxbfwa[N*", "เปิดไฟล์."},
    // ASCII signs the keymapped font has no code for, glued to Thai: a colon after a
    // label (not ง), solidi in a date written in Thai digits (not ฝ).
    {"ColonAfterThaiLabel", "^njvwa[N:", "ชื่อไฟล์:"},
    // Before a URL or an e-mail address a colon ends a label (เว็บไซต์:, not เว็บไซต์ง);
    // before a number it may well be NGO NGU ending a word.
    {"ColonOfALabelBeforeAUrl", "g;H@w+9N: https://www.example.com/page", "เว็บไซต์: https://www.example.com/page"},
    {"NgoNguBeforeANumber", "9Ykcsoj: 5", "ตําแหน่ง 5"},
    {"ThaiDateWithLatinSolidi", "#(/\"#/#()~", "๒๕/๑๒/๒๕๖๗"},
    // SARA AM typed as NIKHAHIT and SARA AA (Y then k) is Thai as the dictionary knows it.
    {"LegacySaraAm", "9Ykcsoj:", "ตําแหน่ง"},
    // English words the word list lacks (inflections, compounds, licence jargon) are
    // still English.
    {"EnglishWordsTheListLacks", "The licensor may relicense it and sublicense the noninfringement",
     "The licensor may relicense it and sublicense the noninfringement"},
    // Short names and abbreviations the list lacks, between English words: their letter
    // pairs speak for them as they would without the list.
    {"ShortNameInEnglish", "With this option, only the po directory will be considered.",
     "With this option, only the po directory will be considered."},
    {"AbbreviationInEnglish", "symbol sym used by binary found in none of the libraries.",
     "symbol sym used by binary found in none of the libraries."},
    {"CommandInEnglish", "In actuality, mkfs is simply a front-end for the various filesystem builders",
     "In actuality, mkfs is simply a front-end for the various filesystem builders"},
    // A name put into Thai without spaces.
    {"BrandGluedToThai", "dki9yh:8jkThunderbird.oit@@", "การตั้งค่าThunderbirdในระบบ"},
    {"KeymappedParentheses", "-hv,&[ Z.^h:koX", "ข้อมูล (ใช้งาน)"},
    {"RepetitionMarkAlone", "-hv,&[9jk: q", "ข้อมูลต่าง ๆ"},
    {"ThaiDigits", "r*L* #()~", "พ.ศ. ๒๕๖๗"},
    // Bytes between chunks: tabs, carriage returns and codes above 126 are no part of
    // a run.
    {"TabsAndCarriageReturn", "^njv\tName\r", "ชื่อ\tName\r"},
    {"HighCodeBetweenChunks", "^njv\x80Name", "ชื่อ\x80Name"},
    {"Empty", "", ""},
    {"SpacesOnly", "   ", "   "},
};

// Kinds of error met on interface strings and documents: each row a line of the kind,
// as the text it must become.
const Case kErrorKinds[] = {
    // Format codes and markup are ASCII by their shape, among Thai and glued to it.
    {"QtPlaceholders", "sohk %1 .o %2", "หน้า %1 ใน %2"},
    {"PrintfConversions", "-hv,&[ %s dki9yh:8jk %d", "ข้อมูล %s การตั้งค่า %d"},
    {"Strftime", "g;[k %H:%M o*", "เวลา %H:%M น."},
    {"StrftimeGluedToThai", "xu%Ey", "ปี%Ey"},
    {"PrintfWidthAndPrecision", "8jk %5.2f .oit@@", "ค่า %5.2f ในระบบ"},
    {"NamedVariable", "dki9yh:8jk $(ARG1) c5;", "การตั้งค่า $(ARG1) แถว"},
    {"PercentName", "-hv,&[ %FILENAME% dki9yh:8jk", "ข้อมูล %FILENAME% การตั้งค่า"},
    {"BracedVariableAndIndex", "-hv,&[ ${HOME} .oit@@ {0}", "ข้อมูล ${HOME} ในระบบ {0}"},
    {"NumericEntityGluedToThai", "-hv,&[&#160;dki9yh:8jk", "ข้อมูล&#160;การตั้งค่า"},
    {"TagGluedToThai", "wfh<BR>di6Ik", "ได้<BR>กรุณา"},
    {"ClosingTag", "<b>-hv,&[</b>", "<b>ข้อมูล</b>"},
    {"Entity", "-hv,&[ &amp; dki9yh:8jk", "ข้อมูล &amp; การตั้งค่า"},
    {"ColonBeforeFormatCode", "8jk: %1", "ค่า: %1"},
    {"ColonBeforeNamedVariable", "8jk: %POINTVALUES", "ค่า: %POINTVALUES"},
    // Signs beside Thai by what Thai would make of them: a bracketed word, an equals
    // sign before a number, an ASCII solidus between two words.
    {"ThaiWordInBrackets", "cdhw-xyPsks[yd q -v:w+9N (cotoe)", "แก้ไขปัญหาหลัก ๆ ของไซต์ (แนะนำ)"},
    {"EqualsSignBeforeNumber", "sohk = 5", "หน้า = 5"},
    // ณ standing alone among Thai, or starting a line before it; the pronoun among English.
    {"LoNenAmongThai", "4krsohk0vg,njv %1$S I g;[k %2$S", "ภาพหน้าจอเมื่อ %1$S ณ เวลา %2$S"},
    {"LoNenStartingALine", "I ;yomuj 1 ,.8. 2567", "ณ วันที่ 1 ม.ค. 2567"},
    {"PronounAmongEnglish", "I think I can, Firefox I g;[k", "I think I can, Firefox I เวลา"},
    {"SolidusBetweenThaiWords", "vg,ibdk/ibpkf", "อเมริกา/ริยาด"},
    {"DollarPlaceholderGluedToThai", "gxbf$1.o", "เปิด$1ใน"},
    {"DollarPlaceholderBeforeThaiDigitKey", "wfhiy@ $10kd $2", "ได้รับ $1จาก $2"},
    {"AmountInDollars", "costs $10k a year", "costs $10k a year"},
    {"NamedBraceGluedToThai", "xbf{name}c[t", "ปิด{name}และ"},
    {"MessageChoice", "{COUNT,plural, =1{xbf 1 c[t}other{xbf 2 c[t}}", "{COUNT,plural, =1{ปิด 1 และ}other{ปิด 2 และ}}"},
    {"ChoiceCount", "{COUNT,plural, =1{xbf 1 c[t}other{xbf # c[t}}", "{COUNT,plural, =1{ปิด 1 และ}other{ปิด # และ}}"},
    {"ChoiceCountGluedToThai", "{N,plural, =1{c[t}other{#c[t}}", "{N,plural, =1{และ}other{#และ}}"},
    {"ChoiceCaseGluedToThai", "sohk}other{sohk", "หน้า}other{หน้า"},
    // Signs after a format code glued to Thai go with it: the code ends the Thai.
    {"ColonAfterEntityGluedToThai", "dki,v:gsHo&gt;:", "การมองเห็น&gt;:"},
    {"ColonGluedBeforeTag", "<strong>rihv,.^h:ko:</strong>", "<strong>พร้อมใช้งาน:</strong>"},
    {"NgoNguGluedBeforeTag", "-v:<b>dki9yh:8jk</b>", "ของ<b>การตั้งค่า</b>"},
    // Capitals glued to Thai: an acronym (USB, PDF) before the Thai word.
    {"AcronymGluedToThai", "USBmujgxHo", "USBที่เป็น"},
    {"AcronymGluedInsideThai", "xbf PDFmujgxHo", "ปิด PDFที่เป็น"},
    {"KeyNameAndHyphenGluedToThai", "Ctrl-8[bd", "Ctrl-คลิก"},
    {"KeyNameAndPlusGluedToThai", "dfcxho Shift+8[bd", "กดแป้น Shift+คลิก"},
    {"KeyCombinationAmongThai", "dfcxho Alt+F4 - 8hosk", "กดแป้น Alt+F4 - ค้นหา"},
    // Signs whose Thai letters are obsolete (YAMAKKAN, KHO KHUAT, KHO KHON): the underscore
    // of an access key, a closing brace or bracket; the per-cent sign as a unit.
    {"AccessKeyBeforeThai", "_^jv: _isylzjko", "_ช่อง _รหัสผ่าน"},
    {"AccessKeyInsideThai", "isy_lzjko rb,rN_4krrnhos[y:", "รหั_สผ่าน พิมพ์_ภาพพื้นหลัง"},
    {"BraceClosingBeforeThai", "{ $rate } { $unit }2;bokmuX", "{ $rate } { $unit }/วินาที)"},
    {"PerCentInBrackets", "xitlbmTb4kr (%)", "ประสิทธิภาพ (%)"},
    {"RangeOfLettersInBrackets", "^njv (Z-A)", "ชื่อ (Z-A)"},
    {"UnitOfAScreen", "%2$S px, i;, %3$S px", "%2$S px, รวม %3$S px"},
    {"QuestionMarkAfterThai", "lkTkiItvp&jgsiv? w,jwfh?", "สาธารณะอยู่เหรอ? ไม่ได้?"},
    {"HexadecimalPrefixBeforePlaceholder", "8upN 0x{ $keyId }", "คีย์ 0x{ $keyId }"},
    {"KindsOfFileAmongThai", "4krrnhos[y: gif, jpg sinv png", "ภาพพื้นหลัง gif, jpg หรือ png"},
    {"SolidusAfterAcronymGluedToThai", "URL/^njvFVl9N", "URL/ชื่อโฮสต์"},
    {"ListOfWordsGluedToThai", "g;H@Internet;WWW;Browser;Web;Explorer;", "เว็บInternet;WWW;Browser;Web;Explorer;"},
    // Markup and placeables cut by spaces: each part is ASCII by its shape.
    {"Placeable", "sohk { $count } .o { $total }", "หน้า { $count } ใน { $total }"},
    {"PlaceableGluedAfterThai", "cx[gxHo4kKk{ $language }", "แปลเป็นภาษา{ $language }"},
    {"WideStringConversionInBrackets", "w,jwfhiy@vo6Pk9 (\"%2$S\")", "ไม่ได้รับอนุญาต (\"%2$S\")"},
    {"TagWithAttribute", "-hv,&[ <a data-l10n-name=\"link\">giupoi&hgrbj,g9b,</a>",
     "ข้อมูล <a data-l10n-name=\"link\">เรียนรู้เพิ่มเติม</a>"},
    {"TagOpenedGluedToThai", "-hv,&[<a href=\"x\">", "ข้อมูล<a href=\"x\">"},
    // What only looks like markup is Thai: SARA UU ... WO WAEN, a Thai date.
    {"ThaiBetweenAmpersandAndSemicolon", "5&dgxbfw;h", "ถูกเปิดไว้"},
    {"PercentInsideThaiNumber", "#Q#%2\"\"=$", "๒๐๒๔/๑๑๘๓"},
    // Thai abbreviations typed as their keys, with the font's full stop or an ASCII one.
    {"EraWithAsciiFullStops", "xu 8.L. 2024", "ปี ค.ศ. 2024"},
    {"MonthWithAsciiFullStops", "1 ,.8. 2567", "1 ม.ค. 2567"},
    {"TimeWithTheFontsFullStop", "10:30 o*", "10:30 น."},
    {"TitlesWithTheFontsFullStops", "zL*fi*", "ผศ.ดร."},
    {"DaysOfTheWeek", "vk* l* r*", "อา. ส. พ."},
    {"AbbreviationsJoinedBySolidus", "100 d,*2^,*", "100 กม./ชม."},
    {"AbbreviationBeforeChoiceCase", "=1{.o 1 ^,*}other{.o # ^,*}}", "=1{ใน 1 ชม.}other{ใน # ชม.}}"},
    {"AbbreviationAfterPlaceholder", "{0}^,*", "{0}ชม."},
    {"AbbreviationAfterPlaceholderGluedToThai", "4kp.o{0}^,*", "ภายใน{0}ชม."},
    {"UnitAfterPlaceholderAndSolidus", "{0}2d,* {0} ,[*", "{0}/กม. {0} มล."},
    {"IdentifierInCapitalsGluedToThai", ".oBEGIN_LINKdki9yh:8jkEND_LINK", "ในBEGIN_LINKการตั้งค่าEND_LINK"},
    {"IdentifiersInCapitalsInASentence", "86Ilk,ki50yfdki-hv,&[gs[jkouh.oBEGIN_LINKdki9yh:8jkEND_LINK",
     "คุณสามารถจัดการข้อมูลเหล่านี้ในBEGIN_LINKการตั้งค่าEND_LINK"},
    // A full stop between Thai letters where ใ would start none of its words.
    {"AsciiFullStopsBetweenThai", "[@.a69 d;.-^,*", "ลบ.ฟุต กว.-ชม."},
    // ...and where the codes after it would start one but a vowel follows (ใหล, not ใหลา).
    {"AsciiFullStopBeforeAWordOfMaiMuan", "9i.s[k", "ตร.หลา"},
    // Labels: the colon after a word much commoner than the word with ง.
    {"LabelsColonAfterACommonWord", "8jk: 9y;div:dki8hosk:", "ค่า: ตัวกรองการค้นหา:"},
    // A letter run ending in a capital after small ones is keymapped Thai (์ at N).
    {"ThanthakhatAtTheEndOfAWord", "cilg9viN", "แรสเตอร์"},
    // An abbreviation of one letter with an ASCII full stop, alone or among Thai (a list
    // of days); beside English it is an initial.
    {"OneLetterAbbreviationAlone", "L.", "ศ."},
    {"OneLetterAbbreviationAmongThai", ";yoglkiN | glkiN | l.", "วันเสาร์ | เสาร์ | ส."},
    {"InitialBeforeAName", "L. Smith", "L. Smith"},
    {"InitialAfterATitle", "Mr L. Smith", "Mr L. Smith"},
    // A unit of one letter after a placeholder: with an ASCII full stop at the key of a
    // sign or of a letter, with the font's, after the font's solidus.
    {"OneLetterAbbreviationUnitAfterPlaceholder", "{0} [. {0} d.", "{0} ล. {0} ก."},
    {"OneLetterUnitGluedToPlaceholder", "{0}d* {0}2d*", "{0}ก. {0}/ก."},
    // A format code glued to other codes cuts them: each side is read for itself.
    {"ChoiceCaseGluedToLatin", "{N,plural, =1{it@@ Google}other{it@@ Google}}",
     "{N,plural, =1{ระบบ Google}other{ระบบ Google}}"},
    {"NumberAfterChoiceCase", "{COUNT,plural, =0{w,j,u}=1{1 cvx}other{# cvx}}",
     "{COUNT,plural, =0{ไม่มี}=1{1 แอป}other{# แอป}}"},
    {"ChoiceCountInBrackets", "{N,plural, =1{cvx (#)}other{cvx (#)}}", "{N,plural, =1{แอป (#)}other{แอป (#)}}"},
    {"PlaceholderGluedBeforeLatin", "vyo9ikp$1Chromium 9i;0lv@", "อันตราย$1Chromium ตรวจสอบ"},
    {"PositionalPrintf", "xhvo %2$S %1$S -v:86I", "ป้อน %2$S %1$S ของคุณ"},
    {"QuotedPositionalPrintf", "8nv \"%3$S\"", "คือ \"%3$S\""},
    {"PercentSignsAfterCode", "gliH0l,@&iIN %1$S%%", "เสร็จสมบูรณ์ %1$S%%"},
    {"PercentNameNotPrintf", "w,jr@ %file%", "ไม่พบ %file%"},
    {"TagWrittenWithEntities", "{ $commandName } &lt;roomId&gt;: g-hkij;,shv:",
     "{ $commandName } &lt;roomId&gt;: เข้าร่วมห้อง"},
    {"SignsBetweenEscapedTags", "{ $commandName } &lt;nick1&gt;[,&lt;nick2&gt;]*: gvkl5kot",
     "{ $commandName } &lt;nick1&gt;[,&lt;nick2&gt;]*: เอาสถานะ"},
    {"ThaiBetweenEntities", "{ $commandName } [&lt;dki,v:gsHo&gt;]: desof",
     "{ $commandName } [&lt;การมองเห็น&gt;]: กำหนด"},
    {"SignsAfterACode", "9y;g[-muj86Ixhvo (%n%) vp&jovd^j;:", "ตัวเลขที่คุณป้อน (%n%) อยู่นอกช่วง"},
    // A tag whose attributes follow after spaces, glued to Thai on either side; its end
    // after a space is no ฬ.
    {"TagWithAttributesGluedToThai", ".o<a href=\"#\" id=\"openSystemSettingsLink\" >dki9yh:8jkit@@</a>",
     "ใน<a href=\"#\" id=\"openSystemSettingsLink\" >การตั้งค่าระบบ</a>"},
    {"LessCommonTagGluedToThai", "w,jr@<abbr id=\"dnsDefinition\">mujvp&j DNS</abbr>",
     "ไม่พบ<abbr id=\"dnsDefinition\">ที่อยู่ DNS</abbr>"},
    // Asterisks around Thai (bold, a note) against the font's full stops after it (...).
    {"AsterisksAroundThai", "**F,f&[gCrkt4kp.o** *s,kpgs96", "**โมดูลเฉพาะภายใน** *หมายเหตุ"},
    {"FontFullStopsEndThai", "lj:vvdxDbmbo***", "ส่งออกปฏิทิน..."},
    // Keys of signs before a code at a chunk's start that spell a Thai word stay Thai.
    {"SignKeysOfAWordBeforeATag", "[@<strong>xit;y9b</strong>[jkl6f", "ลบ<strong>ประวัติ</strong>ล่าสุด"},
    // A placeable written with spaces: the signs glued before it go with it, and a colon
    // before it is a label's.
    {"SignBeforeSpacedPlaceable", "dkig-upo4kps[y: #{ $lateWriteCount }", "การเขียนภายหลัง #{ $lateWriteCount }"},
    {"BracketBeforeSpacedPlaceable", "8yf[vd ({ $shortcut })", "คัดลอก ({ $shortcut })"},
    {"SignBeforeSpacedPlaceableStartingALine", "#{ $count } cvx", "#{ $count } แอป"},
    {"ColonBeforeSpacedPlaceable", "gdbf-hvzbfr[kf.odkiFs[flw9[N^u9: { $error }",
     "เกิดข้อผิดพลาดในการโหลดสไตล์ชีต: { $error }"},
    {"StringPlaceableGluedToThai", "it@@-v:86I{ \" \" }", "ระบบของคุณ{ \" \" }"},
    {"EqualsSignBeforeGluedPlaceable", "isylzbfr[kf={ $errorCode } -It", "รหัสผิดพลาด={ $errorCode } ขณะ"},
    // Two capitals glued to Thai by a solidus: a unit per another.
    {"UnitPerThaiUnit", "$1 MB/;bokmu %.1f MB/s", "$1 MB/วินาที %.1f MB/s"},
    // A solidus between a placeholder and Thai is a rate's, but ฝ before what starts no word.
    {"RateAfterPlaceholder", "{0}/obh; $1/;bokmu $1/kd", "{0}/นิ้ว $1/วินาที $1ฝาก"},
    // A short option before its long form; ขอ alone stays.
    {"ShortOptionBeforeLongOne", "  -h, --help     clf:;bTu.^h", "  -h, --help     แสดงวิธีใช้"},
    {"ThaiWordAtTheKeysOfAnOption", "-v c[t", "ขอ และ"},
    {"TagsWrittenWithEntities", ".^h HTML Zg^jo &lt;b&gt;bold&lt;/b&gt;)", "ใช้ HTML (เช่น &lt;b&gt;bold&lt;/b&gt;)"},
    // Date and time patterns, and their fields standing alone beside them.
    {"DatePatternGluedToThai", "EEEEmuj d MMMM G y", "EEEEที่ d MMMM G y"},
    {"TimePattern", "H:mm o* - H:mm o* v", "H:mm น. - H:mm น. v"},
    // A consonant standing alone is no Thai word (but ณ): the code is ASCII, a letter or
    // a sign (a group's letter, a product's x, a comma typed in a Latin font).
    {"LoneConsonantsAmongThai", "sohk d sohk v it@@", "หน้า d หน้า v ระบบ"},
    {"LoneConsonantAGroupsLetter", "d[6j, C", "กลุ่ม C"},
    {"LoneConsonantAProductsX", "luiyL,u x y", "สีรัศมี x y"},
    {"LoneConsonantACommaBetweenThai", "c[t , c[t", "และ , และ"},
    {"DatePatternInBrackets", "o* (HH:mm) v", "น. (HH:mm) v"},
    // A menu entry's keywords: each semicolon that ends a word is ASCII, the others ว;
    // after Thai that the dictionary lacks, one before a word of the word list ends it.
    {"KeywordList", "vbogmviNgoH9;g@ik;Ng+viN;g;H@;Internet;WWW;Browser;Web;Explorer;",
     "อินเทอร์เน็ต;เบราว์เซอร์;เว็บ;Internet;WWW;Browser;Web;Explorer;"},
    {"KeywordListWithWBeforeAVowel", "ok;k;boat;ship;", "นาวา;boat;ship;"},
    {"KeywordListWithAWordTheDictionaryLacks", "-hv8;k,;c^m;chat;message;IRC;", "ข้อความ;แชท;chat;message;IRC;"},
    // A comma ends no line of Thai, ม does; after English it stays a comma.
    {"CommaEndingALineOfThai", "vg,ibdk2Fo,", "อเมริกา/โนม"},
    {"CommaEndingALineOfEnglish", "Dear Sir,", "Dear Sir,"},
    // An era's record: its name, an abbreviation between colons, is Thai; +* is no ซ.
    {"AbbreviationBetweenColonsOfARecord", "+:1:-543//01//01:+*:r*L*:%EC %Ey", "+:1:-543//01//01:+*:พ.ศ.:%EC %Ey"},
    // A chat command among Thai; Thai words at ฝ's key stay Thai.
    {"ChatCommandAmongThai", ".^h /help &lt;command&gt; lesiy@-hv,&[", "ใช้ /help &lt;command&gt; สำหรับข้อมูล"},
    {"ThaiWordsAtTheKeyOfTheSolidus", "/kd /yo /jkp", "ฝาก ฝัน ฝ่าย"},
    // Capitalised words glued into one identifier after Thai.
    {"IdentifierOfCapitalisedWordsGluedToThai", "0kdCanvasRenderingContext2D g[bd", "จากCanvasRenderingContext2D เลิก"},
    // A protocol's name with its version, a processor's name; a Thai word of the same
    // shape stays Thai.
    {"ProtocolVersionsAndProcessors", "IPv4 c[t IPv6 .o x86 c[t x64", "IPv4 และ IPv6 ใน x86 และ x64"},
    {"ThaiWordShapedLikeAVersion", "gmbi VHv9 c[t", "เทิร ฮ็อต และ"},
    // A sign in quotation marks (not ๑๘๑).
    {"QuotedSign", ",u \"=\" muj06fgibj,9ho", "มี \"=\" ที่จุดเริ่มต้น"},
    // Mnemonics after a label, with the signs after them (not ๕โ๖); a letter in brackets
    // in English stays.
    {"MnemonicsAfterLabels", "wa[N(_F) gxbf(&O)... ^njv(N): ,u(~D)", "ไฟล์(_F) เปิด(&O)... ชื่อ(N): มี(~D)"},
    {"AmpersandOfAnAccessKey", "gxbf &wa[N", "เปิด &ไฟล์"},
    {"LetterInBracketsInEnglish", "see (a) and (1)", "see (a) and (1)"},
    // A rule of equals signs (not ๘๘๘๘), dashes around a word (not ขข).
    {"RuleOfEqualsSigns", "2.0 ================================== 1. Firefox",
     "2.0 ================================== 1. Firefox"},
    {"DashesAroundAWord", "--;jk:--", "--ว่าง--"},
    // The sign of a product between numbers or placeholders; a rule of hyphens.
    {"Dimensions", "30 x 42 obh;", "30 x 42 นิ้ว"},
    {"DimensionsOfPlaceholders", "$1 x $2 obh;", "$1 x $2 นิ้ว"},
    {"RuleOfHyphens", "-------- -hv8;k, --------", "-------- ข้อความ --------"},
    // English abbreviations stay as they are.
    {"EnglishAbbreviations", "e.g. i.e. a.m. U.S. v. Smith", "e.g. i.e. a.m. U.S. v. Smith"},
};

class Lines : public testing::TestWithParam<Case> {};

TEST_P(Lines, SplitAsExpected) {
  const Case& c = GetParam();
  EXPECT_EQ(Converted(SharedSplitter(), c.line), c.expected)
      << "line: " << c.line << "\nwhy:  " << SharedSplitter().Explain(c.line);
}

INSTANTIATE_TEST_SUITE_P(Splitter, Lines, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(ErrorKinds, Lines, testing::ValuesIn(kErrorKinds),
                         [](const auto& info) { return std::string(info.param.name); });

// Without a word list the built-in letter-pair model still keeps English as it is.
TEST(Splitter, WithoutWordListEnglishStaysAscii) {
  mixed::Options options;
  options.word_list = "";
  mixed::Splitter splitter(options);
  EXPECT_EQ(splitter.latin().words(), 0u);
  EXPECT_EQ(Converted(splitter, "dki9yh:8jk Firefox .oit@@ with the software"),
            "การตั้งค่า Firefox ในระบบ with the software");
}

// A line read a second time, from the chunk cache, is cut as the first time, the choices
// of many pieces (kept by their cost alone) too, also where a rule after the decision
// reads them (a comma that ends a line, after a reading of four pieces).
TEST(Splitter, CachedChunksAreCutAsBefore) {
  mixed::Splitter splitter;
  std::vector<Case> cases(std::begin(kCases), std::end(kCases));
  cases.insert(cases.end(), std::begin(kErrorKinds), std::end(kErrorKinds));
  cases.push_back({"CommaAfterFourPieces", "k-9hv,", ""});
  for (const Case& c : cases) {
    const std::string first = Converted(splitter, c.line);
    EXPECT_EQ(Converted(splitter, c.line), first) << c.name;
  }
  EXPECT_GT(splitter.cacheHits(), 0u);
}

// Chunks that differ in one code only, at each place, and are cut differently, of every
// length up to past the longest key of the cache's first table, alone on a line, at its
// start, inside it and at its end: each is cut as by a splitter that has not seen its
// twin, never as its twin.
TEST(Splitter, CachedChunksAreTheirOwn) {
  const std::string parts = "gxbfwa[NThunderbirddki9yh:8jkreadme.txtc[t9bf9jvFirefox.oit@@^njvwa[NRunning(x)";
  const std::string changes = "()\"'.:;-/AQZaz09@";
  const std::pair<std::string, std::string> around[] = {{"", ""}, {"c[t ", ""}, {"", " Firefox"}, {"9bf9jv ", " c[t"}};
  auto cut = [](mixed::Splitter& splitter, const std::string& line) {
    std::vector<mixed::Run> runs;
    splitter.Split(line, runs);
    std::string cuts;
    for (const auto& r : runs) cuts += std::to_string(r.begin) + (r.thai ? "T" : "A") + std::to_string(r.end) + " ";
    return cuts;
  };
  unsigned seed = 7;
  auto next = [&seed](std::size_t n) {
    return static_cast<std::size_t>((seed = seed * 1103515245u + 12345u) >> 16 & 0x7FFF) % n;
  };
  std::vector<std::pair<std::string, std::string>> pairs;
  for (std::size_t length = 1; length <= 40; ++length)
    for (int round = 0; round < 2; ++round) {
      const std::string chunk = parts.substr(next(parts.size() - length + 1), length);
      for (std::size_t at = 0; at < length; ++at) {
        std::string twin = chunk;
        twin[at] = changes[next(changes.size())];
        if (twin != chunk) pairs.emplace_back(chunk, twin);
      }
    }
  // The cuts of every chunk, then of every twin, each by a splitter with an empty cache.
  mixed::Splitter cold, warm;
  std::vector<std::string> chunk_cuts, twin_cuts;
  for (auto [pair, out] : {std::pair{&std::pair<std::string, std::string>::first, &chunk_cuts},
                           std::pair{&std::pair<std::string, std::string>::second, &twin_cuts}}) {
    cold.SetWeights(cold.weights());  // empties its cache
    for (const auto& p : pairs)
      for (const auto& [before, after] : around) out->push_back(cut(cold, before + p.*pair + after));
  }
  std::size_t differ = 0;
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    const auto& [chunk, twin] = pairs[i];
    if (chunk_cuts[i * 4] == twin_cuts[i * 4]) continue;
    ++differ;
    for (std::size_t k = 0; k < 4; ++k) {
      const auto& [before, after] = around[k];
      cut(warm, before + twin + after);
      EXPECT_EQ(cut(warm, before + chunk + after), chunk_cuts[i * 4 + k]) << before + chunk + after;
      EXPECT_EQ(cut(warm, before + twin + after), twin_cuts[i * 4 + k]) << before + twin + after;
    }
  }
  EXPECT_GT(differ, 200u) << differ;
  EXPECT_GT(warm.cacheHits(), 0u);
}

// A chunk ends at every code outside 33..126, wherever it falls, and no sooner: a line
// cut by any of them is read as the same line cut by spaces. An e-mail address or a URL
// (its full stop, at sign or solidus anywhere) is read by its shape, never from the cache.
TEST(Splitter, ChunksEndAtEveryCodeOutsideThem) {
  mixed::Splitter splitter;
  std::vector<mixed::Run> runs, spaced;
  // Their full stop, at sign or solidus at every place from the first to the 21st.
  std::vector<std::string> shapes = {"https://www.example.com/a", "www.example.co.th/x", "ab.cd/"};
  for (std::size_t k = 1; k <= 17; ++k)
    for (const std::string& shape : {std::string(k, 'a') + "@bc.de", "ab@" + std::string(k, 'c') + ".de",
                                     std::string(k, 'a') + ".bc/de", "ab.cd/" + std::string(k, 'c')})
      shapes.push_back(shape);
  for (const char end : {'\0', '\t', '\x1F', ' ', '\x7F', '\x80', '\xA1', '\xFF'})
    for (std::size_t pad = 0; pad < 9; ++pad)
      for (const std::string& shape : shapes) {
        const std::string line = std::string(pad, 'k').append(1, end).append(shape).append(1, end) +
                                 "dki9yh:8jk" + end + shape + end + "Firefox";
        std::string with_spaces = line;
        for (char& c : with_spaces)
          if (c == end) c = ' ';
        splitter.Split(with_spaces, spaced);
        const auto hits = splitter.cacheHits();
        splitter.Split(line, runs);
        EXPECT_EQ(splitter.cacheHits(), hits + (pad ? 3 : 2)) << line;  // the k..., Thai and Firefox chunks
        ASSERT_EQ(runs.size(), spaced.size()) << line;
        for (std::size_t i = 0; i < runs.size(); ++i) {
          EXPECT_EQ(runs[i].begin, spaced[i].begin) << line;
          EXPECT_EQ(runs[i].end, spaced[i].end) << line;
          EXPECT_EQ(runs[i].thai, spaced[i].thai) << line;
        }
      }
}

// A word the list lacks may still be a listed word with an English ending or prefix, or
// two listed words joined; keymapped Thai read as letters is neither.
TEST(LatinEvidence, WordsNearTheList) {
  using Near = mixed::LatinEvidence::Near;
  const struct {
    const char* word;
    Near near;
  } kWords[] = {
      {"relicensing", Near::Stem},    // re + license + ing, its e dropped
      {"sublicensed", Near::Stem},    // sub + license + d
      {"Licensors", Near::Stem},      // capitalised: license + ors
      {"noninfringement", Near::Stem},
      {"REDISTRIBUTIONS", Near::Stem},  // in capitals
      {"hereunder", Near::Parts},     // here + under
      {"dkiiv", Near::None},          // การรอ
      {"gxbfwa", Near::None},         // เปิดไฟ
      {"lesiy", Near::None},          // สำหรั
      {"xyz", Near::None},            // too short to have parts
      {"reLicense", Near::None},      // a change of case inside
  };
  const mixed::LatinEvidence& latin = SharedSplitter().latin();
  ASSERT_GT(latin.words(), 0u) << "needs the word list (wamerican)";
  for (const auto& w : kWords) {
    EXPECT_FALSE(latin.Knows(w.word)) << w.word << " is listed: not a case of this test";
    EXPECT_EQ(latin.Nearest(w.word), w.near) << w.word;
  }
}

// The weights file holds a weight for every feature: one made before a feature was added
// no longer fits.
TEST(Splitter, BuiltInWeightsFitTheFeatures) {
  EXPECT_EQ(std::size(mixed::kWeightsWithWordList), static_cast<std::size_t>(mixed::kFeatureCount));
  EXPECT_EQ(std::size(mixed::kWeightsLetterPairsOnly), static_cast<std::size_t>(mixed::kFeatureCount));
}

// The readings the weights are fitted on are the ones Split chooses from: the cheapest
// reading of the lattice, with its changes of reading at spaces and the chunks that stand
// aside after ASCII, is what Split returns, on the lines of both tables (the shapes of
// format codes, markup and abbreviations too).
TEST(Splitter, ReadingsLatticeAgreesWithSplit) {
  mixed::Splitter splitter;
  const auto& w = splitter.weights();
  std::vector<mixed::Splitter::ChunkReadings> chunks;
  std::vector<Case> cases(std::begin(kCases), std::end(kCases));
  cases.insert(cases.end(), std::begin(kErrorKinds), std::end(kErrorKinds));
  for (const Case& c : cases) {
    // A lone I among Thai is ณ, a letter with an ASCII full stop among Thai an
    // abbreviation, and a comma that ends a line of Thai ม, by rules applied after the
    // decision, outside the lattice.
    const std::string_view name = c.name;
    if (name.starts_with("LoNen") || name.starts_with("OneLetterAbbreviation") ||
        name.starts_with("CommaEndingALineOfThai"))
      continue;
    splitter.Readings(c.line, chunks);
    // States: 0 ASCII, 1 Thai, 2 no chunk yet that does not stand aside.
    struct Best {
      double cost = 1e300;
      std::vector<mixed::Run> runs;
    };
    Best state[3];
    state[2].cost = 0;
    for (const auto& chunk : chunks) {
      Best next[3];
      for (int s = 0; s < 3; ++s) {
        if (state[s].cost >= 1e300) continue;
        for (const auto& r : chunk.readings) {
          double cost = state[s].cost;
          for (int f = 0; f < mixed::kFeatureCount; ++f) cost += w[f] * r.features[f];
          if (!r.aside && s != 2 && s != static_cast<int>(r.firstThai()))
            cost += w[mixed::kJoinOffset + mixed::SwitchAtSpace];
          if (r.aside && s == 0) cost += w[mixed::kJoinOffset + mixed::AsideAfterAscii];
          const int to = r.aside ? s : static_cast<int>(r.lastThai());
          if (cost >= next[to].cost) continue;
          next[to].cost = cost;
          next[to].runs = state[s].runs;
          for (int p = 0; p < r.pieces;) {
            const bool thai = r.thai >> p & 1;
            int q = p;
            while (q + 1 < r.pieces && ((r.thai >> (q + 1) & 1) == thai)) ++q;
            next[to].runs.push_back({chunk.begin + r.cut[p], chunk.begin + r.cut[q + 1], thai});
            p = q + 1;
          }
        }
      }
      for (int s = 0; s < 3; ++s) state[s] = next[s];
    }
    const Best* best = &state[0];
    for (const Best& b : state)
      if (b.cost < best->cost) best = &b;
    std::vector<mixed::Run> runs;
    splitter.Split(c.line, runs);
    ASSERT_EQ(runs.size(), best->runs.size()) << c.name;
    for (std::size_t i = 0; i < runs.size(); ++i) {
      EXPECT_EQ(runs[i].begin, best->runs[i].begin) << c.name;
      EXPECT_EQ(runs[i].end, best->runs[i].end) << c.name;
      EXPECT_EQ(runs[i].thai, best->runs[i].thai) << c.name;
    }
  }
}

// The explanation names each run, its reading and the evidence.
TEST(Splitter, ExplainNamesEachRunAndItsEvidence) {
  const std::string why = SharedSplitter().Explain("dki9yh:8jk Firefox 2024");
  EXPECT_NE(why.find("Thai \"dki9yh:8jk\" (keeps the Thai rules"), std::string::npos) << why;
  EXPECT_NE(why.find("ASCII \"Firefox\" ("), std::string::npos) << why;
  EXPECT_NE(why.find("words in the word list"), std::string::npos) << why;
  EXPECT_NE(why.find("ASCII \"2024\" (") , std::string::npos) << why;
  EXPECT_NE(why.find("number"), std::string::npos) << why;
}

}  // namespace

// The input's own evidence: a chunk read one way where its neighbours agreed with it
// weighs on its later occurrences, and only within the input. The bar between two Thai
// phrases alone could be the Thai digit at its key; after three lines where it stands
// between English words it stays a bar, until a new input starts.
TEST(Splitter, InputsOwnEvidenceDecidesAmbiguousOccurrences) {
  mixed::Options options;
  options.document_evidence = 1;
  mixed::Splitter splitter(options);
  // "de" alone reads as ASCII; read as กำ between Thai words on earlier lines, it is
  // taken as Thai standing alone too.
  const std::string ambiguous = "de";
  const std::string as_thai = "กำ";
  const std::string before = Converted(splitter, ambiguous);
  EXPECT_NE(before, as_thai) << "the line alone no longer needs the evidence: find another";
  const char* context[] = {"sohk de sohk", "sohk de sohk", "sohk de sohk"};
  for (const char* line : context) EXPECT_EQ(Converted(splitter, line), "หน้า กำ หน้า");
  EXPECT_EQ(Converted(splitter, ambiguous), as_thai);
  splitter.StartInput();
  EXPECT_EQ(Converted(splitter, ambiguous), before);
  // Without it (as tisconv reads), a line depends on itself alone.
  mixed::Splitter alone;
  for (const char* line : context) Converted(alone, line);
  EXPECT_EQ(Converted(alone, ambiguous), before);
}
