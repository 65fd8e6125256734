#pragma once
// RankedSectionView: the body of the "Ladder" section in two columns. The left one summarises the
// player's season (rating, league emblem, calibration, qualification, play and the season guide);
// the right one holds the season and provisional tables under two tabs, the recent opponent above
// them, the player's neighbours below them and the player's own standing pinned at the bottom. The
// provisional table grows page by page through the `more` callback, one page at a time.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "localisation/ui_text.h"
#include "platform/ui2d/component.h"
#include "platform/ui2d/handle.h"
#include "platform/ui2d/node.h"
#include "screens/ranked/ranked_tables.h"
#include "services/meta_records.h"
#include "ui/ui_role.h"

namespace velmo {

class LocalizedTextLabel;
class SectionShell;
class Segmented;
class TextAction;
class UiControl;

namespace platform::ui2d {
class ScrollView;
}

class RankedSectionView final : public platform::ui2d::Component {
public:
    using Node = platform::ui2d::Node;
    using Callback = std::function<void()>;
    // Hands the page's entries (none when the read failed) and the error text (none on success).
    using PageCompletion = std::function<void(std::optional<std::vector<MetaRankingEntry>>, UiText)>;
    using More = std::function<void(int after, PageCompletion completion)>;

    static constexpr float RowHeight = 45;

    // Builds the view in the shell's content area; `leaders` and `provisional` are none when their
    // read failed (their errors say why). `nowUnixMs` dates the season's remaining days.
    static RankedSectionView& Build(SectionShell& shell, const MetaRanking& own,
                                    std::optional<std::vector<MetaRankingEntry>> leaders,
                                    std::optional<std::vector<MetaRankingEntry>> provisional,
                                    const std::string& accountId, const WireText& displayName, bool linked,
                                    const UiText& playLabel, Callback play, Callback guide, Callback retry,
                                    const UiText& error, const UiText& provisionalError, More more,
                                    std::int64_t nowUnixMs);

    // Rebuilds the table column, keeping the scroll position when asked.
    void RenderRows(bool retainOffset);
    // Asks for the next provisional page (nothing while one loads or when none is announced).
    void LoadMore();
    // Chooses the tab (0 season, 1 provisional) and shows its rows from the top.
    void Select(int tab);

    // One table row of the entry at y; y advances by a row.
    void AddRow(const MetaRankingEntry& entry, const std::string& name, float& y);
    static Node& Row(Node& parent, const std::string& name, int place, const UiText& player, int score,
                     float y, bool own, const std::optional<MetaAppearance>& appearance);
    // A top-anchored wrapping label from x to the parent's width fraction (or fixedWidth wide when
    // positive), y from the top; no rich text.
    static LocalizedTextLabel& Label(Node& parent, const std::string& name, const UiText& text, float x,
                                     float y, float widthFraction, float height, float size, UiRole role,
                                     int weight, bool heading, float fixedWidth);
    // A vertical, clamped scroll area in parent (name + " viewport", name + " content"); answers the
    // content, anchored at the top and `height` high.
    static Node& Scroll(Node& parent, const std::string& name, float height);
    // Spans rect from the left to the right width fraction, top at y, 60 high.
    static void PlaceAction(Node& rect, float left, float right, float y);
    static UiText PlayerLabel(const WireText& name) { return RankedTables::PlayerLabel(name); }

    // What the view holds.
    int Selected() const { return selected; }
    const MetaRanking& Own() const { return own; }
    const std::optional<std::vector<MetaRankingEntry>>& Leaders() const { return leaders; }
    const ProvisionalTable& Provisional() const { return provisional; }
    Node* Rows() const { return rows.Get(); }
    platform::ui2d::ScrollView* RowsScroll() const;

private:
    platform::ui2d::Handle<Node> rows;
    MetaRanking own;
    std::optional<std::vector<MetaRankingEntry>> leaders;
    ProvisionalTable provisional;  // entries, error, loaded, more announced, loading
    std::string accountId;
    UiText tableError;
    int selected = 0;
    Callback retry;
    More more;
};

}  // namespace velmo
