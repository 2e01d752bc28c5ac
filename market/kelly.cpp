/*
 * Picks the runners worth backing, works out their full Kelly shares, then scales and caps them
 * into money, with commission taken off the prices first.
 */
#include "kelly.h"

#include <algorithm>
#include <numeric>

namespace market {

std::vector<double> kelly_shares(const std::vector<double>& p, const std::vector<double>& prices) {
    const std::size_t n = std::min(p.size(), prices.size());
    std::vector<double> shares(p.size(), 0);
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < n; ++i)
        if (p[i] > 0 && prices[i] > 1) order.push_back(i);
    // Best expected return first; a tie keeps the runners' order.
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return p[a] * prices[a] > p[b] * prices[b]; });
    double kept = 1, p_sum = 0, inverse_sum = 0;
    std::size_t taken = 0;
    for (std::size_t i : order) {
        // kept falls as runners join, so one returning under 1 can still enter. With p = 0.6, 0.3
        // at prices 2, 3, the first leaves kept = 0.4 / 0.5 = 0.8; the second's 0.9 beats that,
        // kept becomes 0.6, and the shares are 0.3 and 0.1.
        if (!(p[i] * prices[i] > kept)) break;
        const double next_inverse = inverse_sum + 1 / prices[i];
        // At 1 or more the divisor below would be zero or negative.
        if (!(next_inverse < 1)) break;  // the set would cover the whole book
        p_sum += p[i];
        inverse_sum = next_inverse;
        kept = (1 - p_sum) / (1 - inverse_sum);
        ++taken;
    }
    for (std::size_t k = 0; k < taken; ++k) {
        const std::size_t i = order[k];
        shares[i] = std::max(0.0, p[i] - kept / prices[i]);
    }
    return shares;
}

double net_price(double price, double commission) {
    return price > 1 ? 1 + (price - 1) * (1 - commission) : price;
}

std::vector<double> kelly_stakes(const std::vector<double>& p, const std::vector<double>& prices,
                                 const StakeSettings& settings) {
    std::vector<double> net = prices;
    for (double& o : net) o = net_price(o, settings.commission);
    std::vector<double> stakes = kelly_shares(p, net);
    // With the default settings a share of 0.3 becomes 0.075, is capped at 0.05 and stakes 5.
    for (double& s : stakes) s = settings.bank * std::min(settings.cap, settings.fraction * s);
    return stakes;
}

}  // namespace market
