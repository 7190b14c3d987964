<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<!-- A third interface language for the translation test alone (built into its binary, never
     into the program): two texts translated, the rest left to the program's own. -->
<TS version="2.1" language="de" sourcelanguage="ja">
<context>
    <name>Menu</name>
    <message>
        <source>新規作成(&amp;N)</source>
        <translation>&amp;Neu</translation>
    </message>
</context>
<context>
    <name>Strings</name>
    <message>
        <source>無題</source>
        <translation>Unbenannt</translation>
    </message>
</context>
</TS>
