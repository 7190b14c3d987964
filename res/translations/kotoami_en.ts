<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="ja">
<context>
    <name>CDonationDlg</name>
    <message>
        <source>ブラウザを起動できません。</source>
        <translation>Cannot start the web browser.</translation>
    </message>
</context>
<context>
    <name>CFindBar</name>
    <message>
        <source>前へ</source>
        <translation>Previous</translation>
    </message>
    <message>
        <source>次へ</source>
        <translation>Next</translation>
    </message>
    <message>
        <source>大文字と小文字を区別する</source>
        <translation>Match case</translation>
    </message>
    <message>
        <source>閉じる (Esc)</source>
        <translation>Close (Esc)</translation>
    </message>
    <message>
        <source>置換後:</source>
        <translation>Replace with:</translation>
    </message>
    <message>
        <source>置換</source>
        <translation>Replace</translation>
    </message>
    <message>
        <source>すべて置換</source>
        <translation>Replace All</translation>
    </message>
    <message>
        <source>ひらがなを検索:</source>
        <translation>Find in hiragana:</translation>
    </message>
    <message>
        <source>検索:</source>
        <translation>Find:</translation>
    </message>
    <message>
        <source>見つかりません。</source>
        <translation>Not found.</translation>
    </message>
    <message>
        <source>末尾まで検索したので、先頭から続けました。</source>
        <translation>Reached the end, continued from the start.</translation>
    </message>
    <message>
        <source>先頭まで検索したので、末尾から続けました。</source>
        <translation>Reached the start, continued from the end.</translation>
    </message>
    <message>
        <source>置換するとテキストが %1 バイトの上限を超えるため、置換しませんでした。</source>
        <translation>Replacing would take the text past the limit of %1 bytes: nothing was replaced.</translation>
    </message>
    <message>
        <source>すべて置換するとテキストが %1 バイトの上限を超えるため、置換しませんでした。</source>
        <translation>Replacing all would take the text past the limit of %1 bytes: nothing was replaced.</translation>
    </message>
    <message>
        <source>%L1 か所を置換しました。</source>
        <translation>Replaced %L1 occurrences.</translation>
    </message>
</context>
<context>
    <name>CKotoamiDoc</name>
    <message>
        <source>%1 には Shift-JIS で保存できない文字が含まれています。
UTF-8 で保存しますか?</source>
        <translation>%1 contains characters that cannot be saved in Shift-JIS.
Save it in UTF-8?</translation>
    </message>
    <message>
        <source>%1 には UTF-8 で保存できないバイトが %2 個含まれています。
置換文字 (U+FFFD) にして保存しますか?</source>
        <translation>%1 contains %2 bytes that cannot be saved in UTF-8.
Save them as the replacement character (U+FFFD)?</translation>
    </message>
    <message>
        <source>この変更をするとテキストが %1 バイトの上限を超えるため、変更できません。</source>
        <translation>This change would take the text past the limit of %1 bytes, so it cannot be made.</translation>
    </message>
</context>
<context>
    <name>CWinApp</name>
    <message>
        <source>設定ファイル %1 を削除できませんでした。</source>
        <translation>Could not remove the settings file %1.</translation>
    </message>
    <message>
        <source>ウィンドウを表示するディスプレイがありません (DISPLAY も WAYLAND_DISPLAY も設定されていません)。kotoami --help を参照してください</source>
        <translation>no display to show the window on (DISPLAY and WAYLAND_DISPLAY are not set); see kotoami --help</translation>
    </message>
    <message>
        <source>ディスプレイに接続できません。kotoami --help を参照してください</source>
        <translation>cannot connect to the display; see kotoami --help</translation>
    </message>
</context>
<context>
    <name>CommandLineInfo</name>
    <message>
        <source>使い方: kotoami [ファイル]
        kotoami /p ファイル
        kotoami /pt ファイル プリンター ドライバー ポート
        kotoami /Unregister [/Embedding]

  ファイル        開くローマ字テキスト (なければ新しい文書)
  /p              ファイルを既定のプリンターで印刷して終了する
  /pt             ファイルを指定のプリンターで印刷して終了する
  /Unregister     設定 (~/.config/ORVEK Kotoami/Kotoami.conf) を削除して終了する
  /Embedding      /Unregister の完了メッセージを出さない
  --              以降の引数はすべてファイル名として扱う
  --help          この説明を表示して終了する
  --version       バージョンとライセンスを表示して終了する

スイッチは &quot;-&quot; でも始められます (-p, -unregister)。
</source>
        <translation>Usage: kotoami [FILE]
       kotoami /p FILE
       kotoami /pt FILE PRINTER DRIVER PORT
       kotoami /Unregister [/Embedding]

  FILE            the romaji text to open (a new document when none is given)
  /p              print FILE on the default printer and end
  /pt             print FILE on the named printer and end
  /Unregister     remove the settings (~/.config/ORVEK Kotoami/Kotoami.conf) and end
  /Embedding      show no message when /Unregister is done
  --              treat every argument after it as a file name
  --help          show this help and end
  --version       show the version and the licence and end

Switches may also begin with &quot;-&quot; (-p, -unregister).
</translation>
    </message>
</context>
<context>
    <name>DialogTemplates</name>
    <message>
        <source>■Kotoamiのバージョン情報</source>
        <translation>■Kotoami Version Information</translation>
    </message>
    <message>
        <source>■募金のお願い - ORVEK</source>
        <translation>■Please Donate - ORVEK</translation>
    </message>
    <message>
        <source>■Kotoamiについて</source>
        <translation>■About Kotoami</translation>
    </message>
</context>
<context>
    <name>FileDialog</name>
    <message>
        <source>%1 は既に存在します。
上書きしますか?</source>
        <translation>%1 already exists.
Do you want to replace it?</translation>
    </message>
    <message>
        <source>テキスト文書(*.txt)</source>
        <translation>Text Documents (*.txt)</translation>
    </message>
    <message>
        <source>すべてのファイル(*.*)</source>
        <translation>All Files (*.*)</translation>
    </message>
    <message>
        <source>ひらがな変換して保存</source>
        <translation>Save as Hiragana</translation>
    </message>
</context>
<context>
    <name>FixedTexts</name>
    <message>
        <source>■Kotoami

&#x3000;Kotoami は、ローマ字で書かれた日本語をひらがなに変換するソフトです。日本語フォントのないマシンとやりとりするメールなどでは、日本語がローマ字で書かれていることがありますが、ローマ字の文章はとても読みにくいものです。Kotoami はそのような文章を読みやすくするための、必要最小限の機能だけを備えたソフトです。
&#x3000;Kotoami は ORVEK が作成しました。ローマ字で届いたメールを、だれでも手早く読めるようにするために作ったものです。

■使い方

&#x3000;ウィンドウは上下に分かれています。上の欄がローマ字エディタ、下の欄がひらがなビューアです。上の欄にローマ字を入力すると、下の欄にひらがなで表示されます。

■機能

(1) ローマ字をひらがなに変換
&#x3000;入力したローマ字は、すぐにひらがなに変換して表示します。テキストファイルを開いたり、保存したりすることもできます。
&#x3000;変換の仕方は決まっていて、変更できません。たとえば「konnichiha」も「konnnichiha」も「こんにちは」に、「kan&apos;i」は「かん&apos;い」になります。
&#x3000;下の欄のひらがなは編集できません。ローマ字以外の文字は変換しません。

(2) ひらがなをテキストファイルに保存
&#x3000;「ファイル」メニューの「ひらがな変換して保存」で、下の欄に表示されているひらがなをテキストファイルとして保存できます。

(3) 完全に変換できない単語は変換しない
&#x3000;「設定」メニューの「完全に変換できない単語は変換しない」をオンにすると、ひらがなに完全には変換できない単語を、入力したローマ字のまま表示します。オフにすると、そのような単語はローマ字とひらがなが混ざって表示されます。たとえば「Los Angels」は、オンのときは「Los Angels」のまま、オフのときは「LおS あんげLS」になります。初期設定はオンです。
&#x3000;単語の区切りは、スペース、改行、コンマ「,」、かっこ「(」と「)」です。区切りは変更できません。

■使用条件

&#x3000;Kotoami はフリーソフトウェアです。自由に再配布することができます。
&#x3000;Kotoami を使用したことによって生じたいかなる損害についても、作者および ORVEK は一切の責任を負いません。
</source>
        <translation>■Kotoami

&#x3000;Kotoami converts Japanese written in romaji into hiragana. Mail exchanged with computers that have no Japanese fonts often carries Japanese written in romaji, and romaji text is very hard to read. Kotoami is a small program with just what it takes to make such text easy to read.
&#x3000;Kotoami was written by ORVEK, so that anyone can read mail that arrives in romaji quickly.

■How to use it

&#x3000;The window is split into an upper and a lower pane. The upper pane is the romaji editor, the lower pane the hiragana viewer. Type romaji in the upper pane and it is shown in hiragana in the lower pane.

■Features

(1) Romaji converted into hiragana
&#x3000;The romaji you type is converted into hiragana and shown at once. You can also open and save text files.
&#x3000;The way of converting is fixed and cannot be changed. For example, both &quot;konnichiha&quot; and &quot;konnnichiha&quot; become &quot;こんにちは&quot;, and &quot;kan&apos;i&quot; becomes &quot;かん&apos;い&quot;.
&#x3000;The hiragana in the lower pane cannot be edited. Characters other than romaji are not converted.

(2) Hiragana saved as a text file
&#x3000;&quot;Save as Hiragana&quot; in the &quot;File&quot; menu saves the hiragana shown in the lower pane as a text file.

(3) Words that cannot be fully converted left as typed
&#x3000;When &quot;Don&apos;t convert words that cannot be fully converted&quot; in the &quot;Settings&quot; menu is on, a word that cannot be converted into hiragana completely is shown in the romaji you typed. When it is off, such a word is shown as a mix of romaji and hiragana. For example, &quot;Los Angels&quot; stays &quot;Los Angels&quot; when the option is on and becomes &quot;LおS あんげLS&quot; when it is off. The option is on at first.
&#x3000;Words are separated by spaces, line breaks, commas &quot;,&quot; and the parentheses &quot;(&quot; and &quot;)&quot;. The separators cannot be changed.

■Terms of use

&#x3000;Kotoami is free software. You may redistribute it freely.
&#x3000;Neither the author nor ORVEK accepts any liability for any damage arising from the use of Kotoami.
</translation>
    </message>
    <message>
        <source>■募金のお願い

&#x3000;Kotoami はフリーソフトウェアです。どなたでも無料でお使いいただけます。
&#x3000;Kotoami がお役に立ちましたら、これからの開発と保守のために、ORVEK へのご支援をお願いいたします。金額の大小は問いません。
&#x3000;ご支援いただかなくても、Kotoami の機能はすべてお使いいただけます。

■ご支援の方法

&#x3000;ご支援の方法は、ORVEK のホームページでご案内しています。下のボタンを押すと、ブラウザでホームページを開きます。
&#x3000;%1

■お問い合わせ

&#x3000;ご不明な点は、電子メールでお問い合わせください。
&#x3000;E-mail:%2
</source>
        <translation>■Please donate

&#x3000;Kotoami is free software. Anyone may use it free of charge.
&#x3000;If Kotoami is useful to you, please support ORVEK in its further development and maintenance. Any amount is welcome.
&#x3000;Without a donation too, every feature of Kotoami is yours to use.

■How to donate

&#x3000;The ORVEK home page explains how to donate. The button below opens the home page in your web browser.
&#x3000;%1

■Contact

&#x3000;If you have any questions, please write to us by e-mail.
&#x3000;E-mail:%2
</translation>
    </message>
</context>
<context>
    <name>Menu</name>
    <message>
        <source>ファイル(&amp;F)</source>
        <translation>&amp;File</translation>
    </message>
    <message>
        <source>新規作成(&amp;N)</source>
        <translation>&amp;New</translation>
    </message>
    <message>
        <source>開く(&amp;O)...</source>
        <translation>&amp;Open...</translation>
    </message>
    <message>
        <source>上書き保存(&amp;S)</source>
        <translation>&amp;Save</translation>
    </message>
    <message>
        <source>名前を付けて保存(&amp;A)...</source>
        <translation>Save &amp;As...</translation>
    </message>
    <message>
        <source>ひらがな変換して保存(&amp;H)...</source>
        <translation>Save as &amp;Hiragana...</translation>
    </message>
    <message>
        <source>最近使ったファイル</source>
        <translation>Recent File</translation>
    </message>
    <message>
        <source>終了(&amp;X)</source>
        <translation>E&amp;xit</translation>
    </message>
    <message>
        <source>編集(&amp;E)</source>
        <translation>&amp;Edit</translation>
    </message>
    <message>
        <source>元に戻す(&amp;U)</source>
        <translation>&amp;Undo</translation>
    </message>
    <message>
        <source>切り取り(&amp;T)</source>
        <translation>Cu&amp;t</translation>
    </message>
    <message>
        <source>コピー(&amp;C)</source>
        <translation>&amp;Copy</translation>
    </message>
    <message>
        <source>貼り付け(&amp;P)</source>
        <translation>&amp;Paste</translation>
    </message>
    <message>
        <source>設定(&amp;S)</source>
        <translation>&amp;Settings</translation>
    </message>
    <message>
        <source>ヘルプ(&amp;H)</source>
        <translation>&amp;Help</translation>
    </message>
    <message>
        <source>Kotoami について(&amp;A)...</source>
        <translation>&amp;About Kotoami...</translation>
    </message>
    <message>
        <source>バージョン情報(&amp;V)...</source>
        <translation>&amp;Version Information...</translation>
    </message>
    <message>
        <source>募金のお願い(&amp;P)...</source>
        <translation>&amp;Please Donate...</translation>
    </message>
    <message>
        <source>印刷(&amp;P)...</source>
        <translation>&amp;Print...</translation>
    </message>
    <message>
        <source>次の未変換の単語(&amp;N)</source>
        <translation>&amp;Next Unconverted Word</translation>
    </message>
    <message>
        <source>前の未変換の単語(&amp;B)</source>
        <translation>Pre&amp;vious Unconverted Word</translation>
    </message>
    <message>
        <source>ひらがなを印刷(&amp;R)...</source>
        <translation>P&amp;rint Hiragana...</translation>
    </message>
    <message>
        <source>完全に変換できない単語は変換しない(&amp;W)</source>
        <translation>Don&apos;t convert &amp;words that cannot be fully converted</translation>
    </message>
    <message>
        <source>未変換の単語に印を付ける(&amp;M)</source>
        <translation>&amp;Mark unconverted words</translation>
    </message>
    <message>
        <source>やり直し(&amp;R)</source>
        <translation>&amp;Redo</translation>
    </message>
    <message>
        <source>すべて選択(&amp;A)</source>
        <translation>Select &amp;All</translation>
    </message>
    <message>
        <source>ひらがなをコピー(&amp;H)</source>
        <translation>Copy &amp;Hiragana</translation>
    </message>
    <message>
        <source>検索(&amp;F)...</source>
        <translation>&amp;Find...</translation>
    </message>
    <message>
        <source>次を検索(&amp;X)</source>
        <translation>Find Ne&amp;xt</translation>
    </message>
    <message>
        <source>前を検索(&amp;S)</source>
        <translation>Find Previou&amp;s</translation>
    </message>
    <message>
        <source>置換(&amp;E)...</source>
        <translation>R&amp;eplace...</translation>
    </message>
</context>
<context>
    <name>Page</name>
    <message>
        <source>開く</source>
        <translation>Open...</translation>
    </message>
    <message>
        <source>上書き保存</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>ひらがな変換して保存</source>
        <translation>Save as Hiragana...</translation>
    </message>
    <message>
        <source>コピー</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>完全に変換できない単語は変換しない</source>
        <translation>Don&apos;t convert words that cannot be fully converted</translation>
    </message>
    <message>
        <source>ローマ字</source>
        <translation>Romaji</translation>
    </message>
    <message>
        <source>ひらがな</source>
        <translation>Hiragana</translation>
    </message>
    <message>
        <source>無題</source>
        <translation>Untitled</translation>
    </message>
    <message>
        <source>ひらがなをコピーしました。</source>
        <translation>The hiragana has been copied.</translation>
    </message>
    <message>
        <source>コピーできませんでした。</source>
        <translation>The hiragana could not be copied.</translation>
    </message>
    <message>
        <source>ﾄﾞｷｭﾒﾝﾄを開くことに失敗しました。</source>
        <translation>Failed to open document.</translation>
    </message>
    <message>
        <source>%1 には Shift-JIS で保存できない文字が含まれています。
UTF-8 で保存しますか?</source>
        <translation>%1 contains characters that cannot be saved in Shift-JIS.
Save it in UTF-8?</translation>
    </message>
    <message>
        <source>%1 には UTF-8 で保存できないバイトが %2 個含まれています。
置換文字 (U+FFFD) にして保存しますか?</source>
        <translation>%1 contains %2 bytes that cannot be saved in UTF-8.
Save them as the replacement character (U+FFFD)?</translation>
    </message>
    <message>
        <source>新規作成</source>
        <translation>New</translation>
    </message>
    <message>
        <source>次の未変換の単語</source>
        <translation>Next Unconverted Word</translation>
    </message>
    <message>
        <source>前の未変換の単語</source>
        <translation>Previous Unconverted Word</translation>
    </message>
    <message>
        <source>未変換の単語に印を付ける</source>
        <translation>Mark unconverted words</translation>
    </message>
    <message>
        <source>未変換の単語: %1</source>
        <translation>Unconverted words: %1</translation>
    </message>
    <message>
        <source>F8 で次の未変換の単語に移動します</source>
        <translation>F8 goes to the next unconverted word</translation>
    </message>
    <message>
        <source>文字コード</source>
        <translation>Encoding</translation>
    </message>
    <message>
        <source>改行コード</source>
        <translation>Line endings</translation>
    </message>
    <message>
        <source>UTF-8 (BOM 付き)</source>
        <translation>UTF-8 with BOM</translation>
    </message>
    <message>
        <source>検索</source>
        <translation>Find</translation>
    </message>
    <message>
        <source>置換</source>
        <translation>Replace</translation>
    </message>
    <message>
        <source>次へ</source>
        <translation>next</translation>
    </message>
    <message>
        <source>前へ</source>
        <translation>previous</translation>
    </message>
    <message>
        <source>すべて</source>
        <translation>all</translation>
    </message>
    <message>
        <source>大文字と小文字を区別</source>
        <translation>match case</translation>
    </message>
    <message>
        <source>正規表現</source>
        <translation>regexp</translation>
    </message>
    <message>
        <source>単語単位</source>
        <translation>by word</translation>
    </message>
    <message>
        <source>置換する</source>
        <translation>replace</translation>
    </message>
    <message>
        <source>すべて置換</source>
        <translation>replace all</translation>
    </message>
    <message>
        <source>閉じる</source>
        <translation>close</translation>
    </message>
    <message>
        <source>現在の一致</source>
        <translation>current match</translation>
    </message>
    <message>
        <source>$ 個置換しました</source>
        <translation>replaced $ matches</translation>
    </message>
    <message>
        <source>$ 行目を置換しました</source>
        <translation>replaced match on line $</translation>
    </message>
    <message>
        <source>行目</source>
        <translation>on line</translation>
    </message>
    <message>
        <source>指定行へ移動</source>
        <translation>Go to line</translation>
    </message>
    <message>
        <source>移動</source>
        <translation>go</translation>
    </message>
</context>
<context>
    <name>Print</name>
    <message>
        <source>%1 / %2 ページ</source>
        <translation>Page %1 of %2</translation>
    </message>
</context>
<context>
    <name>StatusBar</name>
    <message>
        <source>UTF-8 (BOM 付き)</source>
        <translation>UTF-8 with BOM</translation>
    </message>
    <message>
        <source>文字コード</source>
        <translation>Encoding</translation>
    </message>
    <message>
        <source>改行コード</source>
        <translation>Line endings</translation>
    </message>
    <message>
        <source>F8 で次の未変換の単語に移動します</source>
        <translation>F8 goes to the next unconverted word</translation>
    </message>
    <message>
        <source>未変換の単語: %L1</source>
        <translation>Unconverted words: %L1</translation>
    </message>
    <message>
        <source>選択した単語を下の欄の表示どおりにコピーします (選択がなければ全体)</source>
        <translation>Copies the selected words as the lower pane shows them (the whole text when nothing is selected)</translation>
    </message>
</context>
<context>
    <name>Strings</name>
    <message>
        <source>開く</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>名前を付けて保存</source>
        <translation>Save As</translation>
    </message>
    <message>
        <source>すべてのﾌｧｲﾙ (*.*)</source>
        <translation>All Files (*.*)</translation>
    </message>
    <message>
        <source>無題</source>
        <translation>Untitled</translation>
    </message>
    <message>
        <source>無題のﾌｧｲﾙ</source>
        <translation>an unnamed file</translation>
    </message>
    <message>
        <source>ﾒﾓﾘが不足しています。</source>
        <translation>Out of memory.</translation>
    </message>
    <message>
        <source>ﾄﾞｷｭﾒﾝﾄを開くことに失敗しました。</source>
        <translation>Failed to open document.</translation>
    </message>
    <message>
        <source>ﾄﾞｷｭﾒﾝﾄの保存に失敗しました。</source>
        <translation>Failed to save document.</translation>
    </message>
    <message>
        <source>%1 への変更を保存しますか?</source>
        <translation>Save changes to %1?</translation>
    </message>
    <message>
        <source>空のﾄﾞｷｭﾒﾝﾄの作成に失敗しました。</source>
        <translation>Failed to create empty document.</translation>
    </message>
    <message>
        <source>ﾌｧｲﾙが大きすぎて開けません。</source>
        <translation>The file is too large to open.</translation>
    </message>
    <message>
        <source>印刷ｼﾞｮﾌﾞを開始できませんでした。</source>
        <translation>Could not start the print job.</translation>
    </message>
    <message>
        <source>ｼｽﾃﾑ ﾚｼﾞｽﾄﾘ ｴﾝﾄﾘは削除されています。また、INI ﾌｧｲﾙがある場合は、INI ﾌｧｲﾙも削除されました。</source>
        <translation>System registry entries have been removed and the INI file (if any) was deleted.</translation>
    </message>
    <message>
        <source>予期しないﾌｧｲﾙ形式です。</source>
        <translation>Unexpected file format.</translation>
    </message>
    <message>
        <source>ｴﾗｰはありませんでした。</source>
        <translation>No error occurred.</translation>
    </message>
    <message>
        <source>%1 へのｱｸｾｽ中に不明なｴﾗｰが発生しました。</source>
        <translation>An unknown error occurred while accessing %1.</translation>
    </message>
    <message>
        <source>%1 が見つかりませんでした。</source>
        <translation>%1 was not found.</translation>
    </message>
    <message>
        <source>%1 には無効なﾊﾟｽが含まれています。</source>
        <translation>%1 contains an invalid path.</translation>
    </message>
    <message>
        <source>開いているﾌｧｲﾙが多すぎるため、%1 を開けませんでした。</source>
        <translation>%1 could not be opened because there are too many open files.</translation>
    </message>
    <message>
        <source>%1 へのｱｸｾｽは拒否されました。</source>
        <translation>Access to %1 was denied.</translation>
    </message>
    <message>
        <source>%1 へ無効なﾌｧｲﾙ ﾊﾝﾄﾞﾙが関連付けられていました。</source>
        <translation>An invalid file handle was associated with %1.</translation>
    </message>
    <message>
        <source>現在のﾃﾞｨﾚｸﾄﾘ %1 は削除できませんでした。</source>
        <translation>Could not remove %1 because it is the current directory.</translation>
    </message>
    <message>
        <source>%1 を作成できませんでした。そのﾃﾞｨﾚｸﾄﾘはいっぱいです。</source>
        <translation>Could not create %1 because the directory is full.</translation>
    </message>
    <message>
        <source>%1 のｼｰｸに失敗しました。</source>
        <translation>Seek failed on %1.</translation>
    </message>
    <message>
        <source>%1 へのｱｸｾｽ中にﾊｰﾄﾞｳｪｱ I/O ｴﾗｰが報告されました。</source>
        <translation>A hardware I/O error was reported while accessing %1.</translation>
    </message>
    <message>
        <source>%1 へのｱｸｾｽ中に共有違反が発生しました。</source>
        <translation>A sharing violation occurred while accessing %1.</translation>
    </message>
    <message>
        <source>%1 へのｱｸｾｽ中にﾛｯｸ違反が発生しました。</source>
        <translation>A locking violation occurred while accessing %1.</translation>
    </message>
    <message>
        <source>%1 へのｱｸｾｽ中にﾃﾞｨｽｸがいっぱいになりました。</source>
        <translation>The disk became full while accessing %1.</translation>
    </message>
    <message>
        <source>%1 の末尾以降にｱｸｾｽしようとしました。</source>
        <translation>An attempt was made to access %1 past its end.</translation>
    </message>
</context>
</TS>
