// Every failure text the program shows, in the words the toolkit's own messages use (UTF-8).
#pragma once

namespace Huevane::Messages {

// For failures that carry no message of their own.
inline constexpr char outOfMemory[] = "メモリが不足しています";
inline constexpr char unexpectedFailure[] = "予期しないエラーが発生しました";

inline constexpr char noTimer[] = "タイマーを取得できません";
inline constexpr char cannotOpenClipboard[] = "クリップボードを開くことができません";
inline constexpr char cannotCreateWindow[] = "ウィンドウを作成できません";
inline constexpr char cannotRegisterWindowClass[] = "ウィンドウクラスを登録できません";
inline constexpr char cannotCreateFont[] = "フォントを作成できません";
inline constexpr char cannotGetMessage[] = "メッセージを取得できません";
// A pick from the screen that could not be made.
inline constexpr char pickGrabbed[]
    = "ほかのプログラムがマウスかキーボードを使用中のため、画面の色を取得できません";
inline constexpr char pickUnsupported[] = "このデスクトップでは画面の色を取得できません";
inline constexpr char pickNoAnswer[] = "デスクトップから画面の色を受け取れませんでした";
inline constexpr char pickFailed[] = "画面の色を取得できません";
inline constexpr char layoutMismatch[] = "レイアウトとフォームが一致しません";

} // namespace Huevane::Messages
