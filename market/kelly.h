// Stakes by the Kelly rule over several runners of one race: the shares of
// the bank that maximise the expected log of the bank after the race, when
// each runner i wins with probability p_i and pays price_i (decimal odds,
// the total returned per 1 staked).  The runners are taken in order of
// their expected return p_i * price_i while it stays above R, the share of
// the bank kept back: R = (1 - sum of p over the set) / (1 - sum of
// 1 / price over the set), starting at 1.  Runner i of the set then gets
// p_i - R / price_i.
#pragma once
#include <vector>

namespace market {

struct StakeSettings {
    double bank = 100;       // the bank the stakes are shares of
    double fraction = 0.25;  // the part of the full Kelly stakes bet
    double cap = 0.05;       // the most any one stake may be, as a share of the bank
    double commission = 0;   // the share of a market's net winnings the exchange takes (0 to 0.2)
};

// The odds a winning stake pays after commission: 1 + (price - 1)(1 - commission);
// a price of 1 or less stays as it is.
double net_price(double price, double commission);

// The full Kelly shares per runner, in the order given (0 for a runner
// outside the set, one without a probability (no_probability) or without a
// price above 1).
std::vector<double> kelly_shares(const std::vector<double>& p, const std::vector<double>& prices);

// The stakes in money: bank * min(cap, fraction * share) per runner, the
// shares those of the net prices (net_price with the settings' commission).
std::vector<double> kelly_stakes(const std::vector<double>& p, const std::vector<double>& prices,
                                 const StakeSettings& settings);

}  // namespace market
